// brelion.cpp - the game object: construction, the state machine, actions and the save glue.
#include "brelion.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_opengl.h>

#include "button.h"
#include "camera.h"
#include "custom_stage.h"
#include "enemy.h"
#include "game_data.h"
#include "glinterface.h"
#include "menu_battle.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "save_data.h"
#include "sound_mixer.h"
#include "stage_interface.h"
#include "terrain.h"
#include "text_backdrop.h"
#include "brelion_detail.h"

using namespace brelion_detail;

// Clamps the saved settings and then builds the owned objects: the camera, the stage interface
// (given a pointer to this object's keys) and the sound mixer. It scatters the stars, builds the
// miniatures and loads the menu stage. The miniatures come before load_stage(STAGE_MENU), and
// interface->stage_total is set only once the interface exists. A difficulty of 5 becomes 1, a
// colour of 3 or -1 becomes 2, and a stage of 0 becomes 1.
brelion::brelion(int color, int difficulty, int stage, bool sound, int volume, bool full, bool load_sounds,
                 unsigned seed)
    : user_color(color), user_difficulty(difficulty), user_stage(stage), user_sound(sound), fullscreen(full),
      random(seed) {
    // A hand-edited save may hold any number: keep the codes to the values the
    // rules, the menu and the colour table agree on.
    user_difficulty = difficulty != 0 ? 1 : 0;
    if (color < 0 || color > 2) user_color = 2;
    if (user_stage < 1) user_stage = 1;
    // The eye comes first and the point looked at second, as at the later set_coordinates calls,
    // so the menu camera sits at z 10 and looks straight down -z, with +y as up.
    scene_camera = new camera();
    scene_camera->set_coordinates(11, 5, 10, 11, 5, 0);
    scene_camera->up[0] = 0;
    scene_camera->up[1] = 1;
    scene_camera->up[2] = 0;
    interface = new stage_interface(user_color, user_difficulty, user_stage, user_sound);
    // The interface keeps only this pointer, so it is valid only while this object lives; the
    // destructor deletes the interface before the rest of the object goes.
    interface->keys = &keys;
    mixer = new sound_mixer(load_sounds);
    interface->stage_total = stage_count();
    mixer->set_enabled(user_sound);
    mixer->set_volume(volume);
    // Each star takes seven draws from the seeded generator, in this order. The same seed gives
    // the same sky, and reordering these draws would shift every later draw, the round snapshots
    // included. For a non-negative draw, x is in 200..699, y and z are in -250..249, channels are
    // 0..254 and size is 1..3.
    for (star& s : stars) {
        s.x = random.next() % 500 + 200;
        s.y = random.next() % 500 - 250;
        s.z = random.next() % 500 - 250;
        s.red = random.next() % 255;
        s.green = random.next() % 255;
        s.blue = random.next() % 255;
        s.size = random.next() % 3 + 1;
    }
    create_miniatures();
    load_stage(STAGE_MENU);
}

// Every owned pointer is nulled after its delete, so a stray later use meets null rather than
// freed memory.
brelion::~brelion() {
    unload_stage(); // its HUD counter write needs the interface
    delete scene_camera;
    scene_camera = nullptr;
    delete interface;
    interface = nullptr;
    delete mixer;
    mixer = nullptr;
    for (miniature*& m : miniatures) {
        delete m;
        m = nullptr;
    }
    delete custom_source;
    custom_source = nullptr;
}

int brelion::stage_count() const { return catalogue_stage_count(custom_stage); }

// ---------------------------------------------------------------------------
// State machine

int brelion::begin_tick() {
    // the pace the last tick set is the time since it ran
    const float elapsed_ms = tick_interval;
    // Elapsed time is the pace the previous tick chose, not a clock reading. A tick run while
    // playing therefore charges the next tick tick_for(difficulty) ms, and any other tick charges
    // TICK_MENU. Both countdowns only shrink while positive and may end below zero, which readers
    // treat as expired.
    age_message(elapsed_ms);
    if (quit_prompt_ms > 0) quit_prompt_ms -= (int)elapsed_ms;
    if (save_notice_ms > 0) save_notice_ms -= (int)elapsed_ms;
    // Each tick starts at the menu pace; the handlers that need another pace set it again within
    // the same tick.
    tick_interval = TICK_MENU;
    advance_clocks((int)elapsed_ms);
    // the travel sound belongs to a round in play
    assert(mixer);
    if (status != STATUS_PLAYING) mixer->stop_travel();
    return (int)elapsed_ms;
}

// A status asked for during a tick takes hold only after run_status returns, so the new status's
// handler first runs on the next tick.
void brelion::main_loop() {
    run_status();
    settle_status();
}

// Only one request is held; a later request before settle_status replaces an earlier one.
void brelion::request_status(game_status s) {
    assert(s != STATUS_COUNT); // the sentinel of "none asked for" is no status
    requested_status = s;
}

void brelion::settle_status() {
    if (requested_status == STATUS_COUNT) return;
    status = requested_status;
    requested_status = STATUS_COUNT;
}

// Unlike request_status, the change is in place before this call returns.
void brelion::enter_status(game_status s) {
    request_status(s);
    settle_status();
}

void brelion::run_status() {
    begin_tick();
    if (status == STATUS_PLAYING) {
        tick_interval = tick_for(user_difficulty);
        assert(mixer);
        if (proton) {
            mixer->start_travel();
            mixer->update_travel();
        }
        // A crash runs stage_over at once in this tick, and again on every later tick spent in
        // STATUS_CRASHED.
        if (run() == STATUS_CRASHED) {
            request_status(STATUS_CRASHED);
            stage_over();
        }
        return;
    }
    switch (status) {
    case STATUS_CRASHED: stage_over(); break;
    // The countdown leads to whatever next_status holds; start_stage sets it to STATUS_PLAYING.
    case STATUS_COUNTDOWN: delay(next_status, 0); break;
    case STATUS_FLY_IN: show_stage(); break;
    case STATUS_MENU: wait_option(); break;
    case STATUS_STAGE_OVER: stage_over(); break;
    case STATUS_BROWSER: show_miniatures(); break;
    case STATUS_TUTORIAL: tutorial(); break;
    case STATUS_MENU_RETURN: change_option(); break;
    case STATUS_IDLE: break;
    case STATUS_CREDITS: show_staff(); break;
    case STATUS_SPLIT_JOIN: // the split-screen screens are the shell's modes, run beside the game
    case STATUS_SPLIT_MAP:
    case STATUS_SPLIT_MATCH:
    case STATUS_SPLIT_OVER: break;
    case STATUS_INTRO: game_intro(); break;
    case STATUS_PLAYING: break; // ran above
    case STATUS_COUNT: assert(!"STATUS_COUNT is no status"); break;
    }
}

game_status brelion::run() { return play_mode == PLAY_COMBAT ? combat() : navigate(); }

// Numbered stages 1 through STAGE_CUSTOM and the training stage are rounds; the menu and browser
// pseudo-stages are not recorded.
bool brelion::played_stage(int stage) { return (stage >= 1 && stage <= STAGE_CUSTOM) || stage == STAGE_TRAINING; }

// The generator is snapshotted before load_stage, so any draws made while the stage loads are
// replayed from the same state. The serial is bumped once per round started.
game_status brelion::change_stage(int stage, bool fly_in) {
    if (played_stage(stage)) {
        // everything the round then does follows from these and the commands given in it
        ++last_round.serial;
        last_round.stage = stage;
        last_round.fly_in = fly_in;
        last_round.tutorial = tutorial_active;
        last_round.difficulty = user_difficulty;
        random.snapshot(last_round.random);
    }
    load_stage(stage);
    if (stage == STAGE_MENU) {
        view_mode = VIEW_CHASE;
        return STATUS_MENU_RETURN;
    }
    if (stage == STAGE_BROWSER) {
        view_mode = VIEW_OVERVIEW;
        on_miniature_change();
        return STATUS_BROWSER;
    }
    // Each path returns a status for the caller to request or enter rather than setting it here.
    return start_stage(fly_in);
}

game_status brelion::start_stage(bool fly_in) {
    plane* first = face_at(stage_terrain, 0);
    if (first) {
        // The score starts at size squared times the face count, e.g. size 4 and 6 faces give 96,
        // shown as "000096". Without a face 0 the score and its button are left as they were.
        score = first->size * first->size * stage_terrain->count;
        snprintf(score_text, sizeof score_text, "%06d", score);
        show_text(interface, BUTTON_SCORE, score_text, -1);
    }
    view_mode = VIEW_CHASE;
    // With a fly-in, the terrain rebuilds face by face in the player's colour. The chase camera is
    // pulled FLY_IN_START back along -x, +y and -z, and its proper eye is kept in fly_in_target
    // for the fly-in to return to.
    if (fly_in) {
        if (stage_terrain) {
            stage_terrain->skeleton_mode = SKELETON_BUILDING;
            stage_terrain->build_step = 1;
            stage_terrain->build_face = 1;
        }
        play(mixer, EFFECT_STAGE_CHANGE);
        if (proton && stage_terrain)
            stage_terrain->change_color(proton->color[0], proton->color[1], proton->color[2], 255);
        fly_in_step = 0;
        if (proton && proton->chase_camera) {
            camera* cam = proton->chase_camera;
            for (int k = 0; k < 3; ++k) fly_in_target[k] = cam->eye[k];
            cam->set_coordinates(fly_in_target[0] - FLY_IN_START, fly_in_target[1] + FLY_IN_START,
                                 fly_in_target[2] - FLY_IN_START, proton->x, proton->y, proton->z);
        }
        return STATUS_FLY_IN;
    }
    // Without a fly-in, the ship fades in, the camera keeps its eye but turns to the ship, the
    // terrain is shown whole in grey, and the countdown leads into play.
    if (proton) {
        proton->begin_appear(APPEAR_SIZE, APPEAR_ALPHA);
        if (proton->chase_camera) {
            camera* cam = proton->chase_camera;
            cam->set_coordinates(cam->eye[0], cam->eye[1], cam->eye[2], proton->x, proton->y, proton->z);
        }
    }
    if (stage_terrain) {
        stage_terrain->skeleton_mode = SKELETON_STATIC;
        stage_terrain->build_step = 0;
        stage_terrain->build_face = 0;
        stage_terrain->change_color(100, 100, 100, 255);
    }
    countdown = START_COUNTDOWN;
    next_status = STATUS_PLAYING;
    play(mixer, EFFECT_COUNTDOWN);
    return STATUS_COUNTDOWN;
}

// A browser pick or a lost round replays the same stage without a fly-in. Otherwise the next stage
// follows: with 10 stages, stage 10 wraps to 1 without saving, and stage 3 with user_stage 3 moves
// to 4, raises user_stage and saves.
game_status brelion::next_level() {
    if (browser_pick || round_result == ROUND_LOST) {
        const game_status next = change_stage(actual_stage, false);
        enter_status(next);
        return next;
    }
    assert(interface);
    int total = interface->stage_total;
    if (actual_stage >= total) {
        actual_stage = 1;
    } else {
        actual_stage += 1;
        if (actual_stage > user_stage) {
            user_stage = actual_stage;
            save_progress();
        }
    }
    const game_status next = change_stage(actual_stage, true);
    enter_status(next);
    return next;
}

void brelion::restart() {
    round_result = ROUND_RUNNING;
    if (stage_terrain) stage_terrain->restart();
    if (proton) proton->restart();
    // Resets ship_count minus one enemy slots, e.g. slots 0 and 1 for a ship_count of 3, never
    // past MAX_SHIPS; empty slots are skipped.
    for (int i = 0; i <= ship_count - 2 && i < MAX_SHIPS; ++i)
        if (eletrons[i]) eletrons[i]->restart();
}

void brelion::game_intro() {
    tick_interval = TICK_MENU;
    int next = intro_counter + 1;
    // The counter stops at INTRO_LAST_POINT, so every tick after the intro ends asks for the menu
    // again and reactivates its buttons.
    if (next > INTRO_LAST_POINT) {
        request_status(STATUS_MENU);
        intro_counter = INTRO_LAST_POINT;
        assert(interface);
        interface->activate_buttons(MENU_BUTTONS, 4);
    } else {
        intro_counter = next;
    }
}

// countdown counts ticks. Starting from 3 it goes to 2, then to 1, and on the third tick it is
// reset and the status is requested. The int parameter is ignored.
void brelion::delay(game_status status_to_enter, int) {
    tick_interval = TICK_MENU;
    if (countdown <= 1) {
        countdown = COUNTDOWN_RESET;
        request_status(status_to_enter);
    } else {
        countdown -= 1;
    }
}

void brelion::show_miniatures() {
    tick_interval = TICK_MENU;
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i)
        if (miniatures[i]) miniatures[i]->angle = (miniatures[i]->angle + 1) % 360;
    on_miniature_change();
}

void brelion::wait_option() {
    tick_interval = TICK_MENU;
    menu_battle::update(this);
}

void brelion::change_option() {
    tick_interval = TICK_MENU;
    menu_battle::update(this);
}

// ---------------------------------------------------------------------------
// Actions

// Only stages already reached can be browsed; a reached stage beyond the
// stages there are (a custom stage since removed) counts as the last one.
int brelion::browser_limit() const {
    // A user_stage of 5 with only 4 stages gives 4; unlocking gives every stage; the result is
    // never below 1.
    int limit = all_stages_unlocked || user_stage > stage_count() ? stage_count() : user_stage;
    return limit < 1 ? 1 : limit;
}

// A custom stage is the player's own: it can always be played, so when the
// stages reached stop short of it, it follows the last of them.
int brelion::browser_step(int cursor, int direction) const {
    // Cursors are 0-based. Take a limit of 3 and a custom slot K that lies beyond the reached
    // stages. Next from 2 goes to K, and next from K goes to 0. Previous from 0 goes to K, and
    // previous from K goes to 2. Without such a custom slot, the cursor wraps within 0..limit-1.
    const int limit = browser_limit();
    const bool custom_after = custom_stage.present && stage_count() > kCustomStageIndex && limit <= kCustomStageIndex;
    if (direction < 0) {
        if (cursor <= 0) return custom_after ? kCustomStageIndex : limit - 1;
        if (custom_after && cursor == kCustomStageIndex) return limit - 1;
        return cursor - 1;
    }
    if (custom_after && cursor == kCustomStageIndex) return 0;
    if (cursor + 1 >= limit) return custom_after ? kCustomStageIndex : 0;
    return cursor + 1;
}

// Actions only request a status; settling here makes the change take hold before the caller sees
// it.
void brelion::execute_action(game_action code) {
    take_action(code);
    settle_status();
}

void brelion::take_action(game_action code) {
    assert(mixer);
    switch (code) {
    case ACTION_TURN_LEFT:
    case ACTION_TURN_RIGHT:
        if (proton) proton->change_direction(code == ACTION_TURN_LEFT ? TURN_LEFT : TURN_RIGHT);
        mixer->trigger_turn_duck();
        if (status == STATUS_TUTORIAL) tutorial_turned(code == ACTION_TURN_LEFT ? TURN_LEFT : TURN_RIGHT);
        break;
    case ACTION_NEW_GAME:
    case ACTION_NEW_GAME_ALT:
        tutorial_active = true;
        browser_pick = false;
        tutorial_step = 0;
        tutorial_timer = 0;
        actual_stage = 1;
        request_status(change_stage(1, true));
        break;
    case ACTION_MENU_ENTER: menu_move(MENU_ENTER); break;
    case ACTION_TRAINING: request_status(change_stage(STAGE_TRAINING, true)); break;
    case ACTION_MENU_UP: menu_move(MENU_PREVIOUS); break;
    case ACTION_MENU_DOWN: menu_move(MENU_NEXT); break;
    case ACTION_QUIT_TO_MENU:
        // A negative tutorial_step marks the tutorial as off.
        if (tutorial_step >= 0) tutorial_step = -1;
        tutorial_active = false;
        // Leaving to the menu then goes through the same steps as ACTION_MENU.
        take_action(ACTION_MENU);
        break;
    case ACTION_LOAD_ENEMY: load_new_enemy(); break;
    case ACTION_CONTINUE:
        browser_pick = false;
        // A saved stage past the last stage there is starts the last one instead.
        actual_stage = user_stage > stage_count() ? stage_count() : user_stage;
        request_status(change_stage(actual_stage, true));
        break;
    case ACTION_BROWSER:
        // The custom stage is refreshed before the miniatures are loaded, so the browser is built
        // from it.
        refresh_custom_stage();
        actual_stage = STAGE_BROWSER;
        load_miniatures();
        request_status(STATUS_BROWSER);
        break;
    case ACTION_MENU_BACK:
    case ACTION_MENU_BACK_ALT: menu_move(MENU_BACK); break;
    case ACTION_CYCLE_COLOR:
        // Cycles 0, 1, 2 and back to 0, the range the constructor clamps to.
        user_color = (user_color + 1) % 3;
        if (proton) proton->change_color(user_color);
        save_progress();
        break;
    case ACTION_TOGGLE_DIFFICULTY:
        // Flips between 0 and 1; it relies on the constructor having reduced any other value to 0
        // or 1.
        user_difficulty = 1 - user_difficulty;
        show_text(interface, BUTTON_DIFFICULTY, user_difficulty == 1 ? "hard" : "easy", -1);
        save_progress();
        break;
    case ACTION_TOGGLE_SOUND:
        user_sound = !user_sound;
        mixer->set_enabled(user_sound);
        show_text(interface, BUTTON_SOUND, user_sound ? "on" : "off", -1);
        save_progress();
        break;
    case ACTION_RETRY: request_status(change_stage(actual_stage, false)); break;
    case ACTION_BROWSER_PREV:
        map_cursor = browser_step(map_cursor, -1);
        on_miniature_change();
        break;
    case ACTION_BROWSER_NEXT:
        map_cursor = browser_step(map_cursor, 1);
        on_miniature_change();
        break;
    case ACTION_BROWSER_PLAY:
        browser_pick = true;
        // The browser cursor is 0-based and stage numbers are 1-based.
        actual_stage = map_cursor + 1;
        request_status(change_stage(actual_stage, true));
        break;
    case ACTION_UNLOCK_ALL: all_stages_unlocked = !all_stages_unlocked; break;
    case ACTION_MENU:
        load_stage(STAGE_MENU);
        request_status(STATUS_MENU_RETURN);
        view_mode = VIEW_CHASE;
        break;
    case ACTION_RESUME: request_status(STATUS_PLAYING); break;
    case ACTION_CREDITS: request_status(STATUS_CREDITS); break;
    case ACTION_VOLUME_UP:
    case ACTION_VOLUME_DOWN:
        // Steps the volume by 10 either way and saves it with the rest of the settings.
        mixer->set_volume(mixer->volume + (code == ACTION_VOLUME_UP ? 10 : -10));
        save_progress();
        break;
    case ACTION_COUNT: assert(!"ACTION_COUNT is no action"); break;
    }
}

// The cursor walks three groups of four menu faces: the main ring 0..3, the
// setup ring 4..7 and the options ring 8..11.
void brelion::menu_move(int direction) {
    // Previous from 4 gives 7, from 5 gives 4, and from -1 gives 3. Next from 3 gives 0, from 7
    // gives 4, and from 11 gives 8. The o >= 11 test comes first, and a negative o simply steps
    // up, e.g. -1 becomes 0. Back returns to the face that entered the ring, 0 or 1. Enter only
    // opens rings from faces 0 and 1. The move sound plays even when the option did not change.
    assert(interface);
    int& o = interface->actual_option;
    switch (direction) {
    case MENU_PREVIOUS:
        if (o < 0) o = 3;
        else if (o % 4 == 0) o += 3;
        else o -= 1;
        break;
    case MENU_NEXT:
        if (o >= 11) o = 8;
        else if (o % 4 == 3) o -= 3;
        else o += 1;
        break;
    case MENU_BACK:
        if (o >= 4 && o <= 7) o = 0;
        else if (o >= 8) o = 1;
        break;
    case MENU_ENTER:
        if (o == 0) o = 4;
        else if (o == 1) o = 8;
        break;
    default: break;
    }
    if (stage_terrain && o >= 0 && o < OPTION_PLANES) {
        plane* face = face_at(stage_terrain, interface->option_planes[o]);
        if (face) {
            // The face's centre uses integer halves, so a face of size 5 is centred 2 cells in
            // from its origin on both axes.
            int h = face->size / 2;
            int cx, cy, cz;
            face_to_world(face->axis, face->level, face->origin_u + h, face->origin_v + h, cx, cy, cz);
            move_lookat(scene_camera, cx, cy, cz, 2);
            if (proton) {
                proton->face = interface->option_planes[o];
                proton->set_position(cx, cy, cz);
            }
        }
    }
    play(mixer, EFFECT_MENU_MOVE);
}

// ---------------------------------------------------------------------------
// Save glue

// The key a slot's record is saved under: the custom stage's never meets a catalogue stage's.
static std::string save_key_of_slot(const custom_stage_slot& custom, int slot) {
    if (slot == kCustomStageIndex) return save_key_for_custom_stage(custom.name);
    return save_key_for_stage_name(catalogue_stage_name(custom, slot));
}

void brelion::save_progress() {
    // Returns before building anything, so nothing is written while a replay runs.
    if (replaying) return; // a replay only shows what was played: the player's file stays as it is
    SaveData data;
    data.version = 1;
    data.user_color = user_color;
    data.user_difficulty = user_difficulty;
    data.user_sound = user_sound;
    data.user_stage = user_stage;
    data.fullscreen = fullscreen;
    assert(mixer);
    data.user_volume = mixer->volume;
    data.keys = keys;
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i)
        if (miniatures[i]) data.scores[save_key_of_slot(custom_stage, i)] = miniatures[i]->best_score;
    int error = 0;
    // A failure is told once until a write succeeds again. A failure that reports no error number
    // is never told.
    if (saves.write(data, &error)) {
        save_failure_told = false;
    } else if (error != 0 && !save_failure_told) {
        // said once, until a save works again: every later save would fail the same way
        save_failure_told = true;
        // Sized like save_notice, so the copy in tell_save_problem loses nothing this buffer held.
        char text[sizeof save_notice];
        std::snprintf(text, sizeof text, "PROGRESS NOT SAVED: %s", std::strerror(error));
        tell_save_problem(text);
    }
}

void brelion::tell_save_problem(const char* text) {
    // A null text shows an empty notice. The notice lasts SAVE_NOTICE_MS, counted down in
    // begin_tick.
    std::snprintf(save_notice, sizeof save_notice, "%s", text ? text : "");
    save_notice_ms = SAVE_NOTICE_MS;
}

static bool is_catalogue_key(const std::string& key) {
    for (const stage_entry& entry : LEVEL_TABLE)
        if (key == save_key_for_stage_name(entry.name)) return true;
    return false;
}

// The custom stage's record in a save: its own key; else a hand-written key that names it
// as well; else, from saves written before the custom stage had keys of its own, the line
// under its plain name, unless that name is a catalogue stage's, whose record it is.
static const int* custom_record(const SaveData& data, const char* name) {
    // For example, a custom stage that shares a catalogue stage's name never takes that stage's
    // record through the plain-name fallback. If several hand-written keys name it, the first one
    // the scan meets wins.
    auto it = data.scores.find(save_key_for_custom_stage(name));
    if (it != data.scores.end()) return &it->second;
    std::string named;
    for (const auto& score : data.scores)
        if (custom_stage_name_from_key(score.first, &named) && named == name) return &score.second;
    const std::string plain = save_key_for_stage_name(name);
    if (is_catalogue_key(plain)) return nullptr;
    it = data.scores.find(plain);
    return it != data.scores.end() ? &it->second : nullptr;
}

void brelion::apply_save_data(const SaveData& data) {
    // A slot with no record in the save keeps the best score it already had.
    keys = data.keys;
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i) {
        if (!miniatures[i]) continue;
        // The custom slot is looked up by its stage's name through custom_record, because its
        // plain key could belong to a catalogue stage.
        if (i == kCustomStageIndex) {
            const int* record = custom_record(data, custom_stage.name);
            if (record) miniatures[i]->best_score = *record;
            continue;
        }
        auto it = data.scores.find(save_key_of_slot(custom_stage, i));
        if (it != data.scores.end()) miniatures[i]->best_score = it->second;
    }
}
