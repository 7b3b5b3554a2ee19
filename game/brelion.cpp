// brelion.cpp - the game object: state machine, actions, stage loading, rounds, tutorial and drawing.
#include "brelion.h"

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
#include "net_match.h"
#include "split_screen_match.h"
#include "split_screen_menu.h"
#include "stage_interface.h"
#include "terrain.h"
#include "text_backdrop.h"

namespace {

// Eye height of the browser view of each row of five miniatures; the rows are
// not evenly spaced, and the custom stage sits below them all.
const int BROWSER_ROW_EYE_HEIGHT[5] = {4, -12, -28, -42, -56};
constexpr int CUSTOM_MINIATURE_EYE_HEIGHT = -70;
constexpr int MINIATURE_ROW_STEP = 16;
constexpr int CUSTOM_MINIATURE_Y = -80;

// The custom stage has the row below the wall to itself. However its cubes are
// spread, it is shown like a catalogue stage: turning about (0, -80, 0), shrunk
// until no box reaches further than this from there, and seen from 12 in front.
// The reach keeps the whole model between the browser's captions and its key hints.
constexpr float CUSTOM_PREVIEW_REACH = 2.8f;
constexpr int CUSTOM_VIEW_DISTANCE = 12;

// The browser camera glides at two tenths of a unit per tick on each axis, so
// from one miniature to its neighbour in 80 ticks. A glide onto the custom stage,
// or off it, takes no longer than that, however far apart the two stand.
constexpr int BROWSER_GLIDE_SPEED = 2;
constexpr int NEIGHBOUR_GLIDE_TICKS = MINIATURE_ROW_STEP * 10 / BROWSER_GLIDE_SPEED;

// The stage start leaves the countdown at this many ticks before play.
constexpr int START_COUNTDOWN = 25;
constexpr int COUNTDOWN_RESET = 10;
constexpr int INTRO_LAST_POINT = 93;
constexpr int CREDITS_PAGE_TICKS = 100;

constexpr float TICK_MENU = 30.0f;
constexpr float TICK_EASY = 75.0f;
constexpr float TICK_HARD = 55.0f;

// The fly-in eye starts this far out along the diagonal and comes in to the
// chase position in three legs, each ending the tick it arrives.
constexpr float FLY_IN_START = 8.0f;
const float FLY_IN_LEGS[3] = {3.76f, 1.04f, 0.0f};
constexpr float APPEAR_SIZE = 3.0f;
// The shell that shrinks onto the ship as the count starts begins half
// see-through: at full alpha its first frames cover the middle of the view,
// the count's digit with it, in one white block.
constexpr float APPEAR_ALPHA = 128.0f;
constexpr float OUTRO_PARK = -20.0f;

// The message line of a round stays this long, then fades out over the second span.
constexpr int MESSAGE_HOLD_MS = 3000;
constexpr int MESSAGE_FADE_MS = 600;
const char* const LOSS_TEXT = "you lose";

const int MENU_BUTTONS[4] = {7, 8, 9, 10};
const int LOSS_BUTTONS[2] = {BUTTON_RETRY, 13};
const int CLEAR_BUTTONS[2] = {16, 13};

void show_text(stage_interface* ui, int index, const char* text, int fade) {
    if (ui && index >= 0 && index < INTERFACE_BUTTONS && ui->buttons[index])
        ui->buttons[index]->load_text(text, fade);
}

void play(sound_mixer* mixer, int effect) {
    if (mixer) mixer->play_effect(effect);
}

plane* face_at(terrain* field, int index) {
    if (!field || index < 0 || index >= field->count || index >= kMaxFaces) return nullptr;
    return field->planes[index];
}

piece* cell_at(plane* face, int number) {
    if (!face || number < 0 || number >= kMaxFaceCells) return nullptr;
    return face->pieces[number];
}

int face_cells(const plane* face) {
    int n = face->size < kMaxFaceSize ? face->size : kMaxFaceSize;
    return n > 0 ? n * n : 0;
}

float tick_for(int difficulty) { return difficulty == 1 ? TICK_HARD : TICK_EASY; }

// The seed of one more sequence made from the game's seed: far from it and from the others.
unsigned stream_seed(unsigned seed, unsigned stream) { return seed ^ (0x9E3779B9u * stream); }

// A bent crossing changes both the face and the travel direction in one step.
bool crossed_bent_edge(const ship* s) {
    return s->face != s->last_face && s->direction != s->last_direction;
}

} // namespace

brelion::brelion(int color, int difficulty, int stage, bool sound, int volume, bool full, bool load_sounds,
                 unsigned seed)
    : user_color(color), user_difficulty(difficulty), user_stage(stage), user_sound(sound), fullscreen(full),
      random(seed), split_random(stream_seed(seed, 1)), online_random(stream_seed(seed, 2)) {
    // A hand-edited save may hold any number: keep the codes to the values the
    // rules, the menu and the colour table agree on.
    user_difficulty = difficulty != 0 ? 1 : 0;
    if (color < 0 || color > 2) user_color = 2;
    if (user_stage < 1) user_stage = 1;
    scene_camera = new camera();
    scene_camera->set_coordinates(11, 5, 10, 11, 5, 0);
    scene_camera->up[0] = 0;
    scene_camera->up[1] = 1;
    scene_camera->up[2] = 0;
    interface = new stage_interface(user_color, user_difficulty, user_stage, user_sound);
    mixer = new sound_mixer(load_sounds);
    interface->stage_total = stage_count();
    mixer->set_enabled(user_sound);
    mixer->set_volume(volume);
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

brelion::~brelion() {
    delete scene_camera;
    scene_camera = nullptr;
    delete interface;
    interface = nullptr;
    delete mixer;
    mixer = nullptr;
    unload_stage();
    for (miniature*& m : miniatures) {
        delete m;
        m = nullptr;
    }
    delete custom_source;
    custom_source = nullptr;
}

int brelion::stage_count() const { return catalogue_stage_count(); }

// ---------------------------------------------------------------------------
// State machine

void brelion::main_loop() {
    age_message(tick_interval);
    if (quit_prompt_ms > 0) quit_prompt_ms -= (int)tick_interval;
    if (save_notice_ms > 0) save_notice_ms -= (int)tick_interval;
    tick_interval = TICK_MENU;
    age_terrain_pieces();
    if (status == STATUS_PLAYING) {
        tick_interval = tick_for(user_difficulty);
        if (mixer && proton && scene_camera) {
            mixer->start_travel();
            mixer->update_travel();
        }
        if (run() == 1) {
            status = STATUS_CRASHED;
            stage_over();
        }
        return;
    }
    if (mixer) mixer->stop_travel();
    switch (status) {
    case STATUS_CRASHED: stage_over(); break;
    case STATUS_COUNTDOWN: delay(next_status, 0); break;
    case STATUS_FLY_IN: show_stage(); break;
    case STATUS_MENU: wait_option(); break;
    case STATUS_STAGE_OVER: stage_over(); break;
    case STATUS_BROWSER: show_miniatures(); break;
    case STATUS_TUTORIAL: tutorial(); break;
    case STATUS_MENU_RETURN: change_option(); break;
    case STATUS_IDLE: break;
    case STATUS_CREDITS: show_staff(); break;
    case STATUS_SPLIT_JOIN: split_screen_menu::update_join_screen(this); break;
    case STATUS_SPLIT_MAP: split_screen_menu::update_map_select(this); break;
    case STATUS_SPLIT_MATCH:
        if (net_match::in_match()) net_match::tick(this);
        else split_screen_match::tick(this);
        break;
    case STATUS_SPLIT_OVER: split_screen_match::update_match_over(this); break;
    case STATUS_INTRO: game_intro(); break;
    default: break;
    }
}

int brelion::run() { return play_mode == PLAY_COMBAT ? combat() : navigate(); }

int brelion::change_stage(int stage, bool fly_in) {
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
    return start_stage(fly_in);
}

int brelion::start_stage(bool fly_in) {
    plane* first = face_at(stage_terrain, 0);
    if (first) {
        score = first->size * first->size * stage_terrain->count;
        snprintf(score_text, sizeof score_text, "%06d", score);
        show_text(interface, BUTTON_SCORE, score_text, -1);
    }
    view_mode = VIEW_CHASE;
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
    if (proton) {
        proton->state = SHIP_APPEARING;
        proton->draw_size = APPEAR_SIZE;
        proton->draw_alpha = APPEAR_ALPHA;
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

int brelion::next_level() {
    if (browser_pick || round_result == ROUND_LOST) {
        status = change_stage(actual_stage, false);
        return status;
    }
    int total = interface ? interface->stage_total : CATALOGUE_STAGES;
    if (actual_stage >= total) {
        actual_stage = 1;
    } else {
        actual_stage += 1;
        if (actual_stage > user_stage) {
            user_stage = actual_stage;
            save_progress();
        }
    }
    status = change_stage(actual_stage, true);
    return status;
}

void brelion::restart() {
    round_result = ROUND_RUNNING;
    if (stage_terrain) stage_terrain->restart();
    if (proton) proton->restart();
    for (int i = 0; i <= ship_count - 2 && i < MAX_SHIPS; ++i)
        if (eletrons[i]) eletrons[i]->restart();
}

void brelion::game_intro() {
    tick_interval = TICK_MENU;
    int next = intro_counter + 1;
    if (next > INTRO_LAST_POINT) {
        status = STATUS_MENU;
        intro_counter = INTRO_LAST_POINT;
        if (interface) interface->activate_buttons(MENU_BUTTONS, 4);
    } else {
        intro_counter = next;
    }
}

void brelion::delay(int status_to_enter, int) {
    tick_interval = TICK_MENU;
    if (countdown <= 1) {
        countdown = COUNTDOWN_RESET;
        status = status_to_enter;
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

void brelion::are_you_sure() { tick_interval = TICK_MENU; }

void brelion::delay_artifact(int, int) {}

void brelion::execute_artifact() {}

void brelion::load_artifact(int) {}

// ---------------------------------------------------------------------------
// Actions

// Only stages already reached can be browsed; a reached stage beyond the
// stages there are (a custom stage since removed) counts as the last one.
int brelion::browser_limit() const {
    int limit = all_stages_unlocked || user_stage > stage_count() ? stage_count() : user_stage;
    return limit < 1 ? 1 : limit;
}

// A custom stage is the player's own: it can always be played, so when the
// stages reached stop short of it, it follows the last of them.
int brelion::browser_step(int cursor, int direction) const {
    const int limit = browser_limit();
    const bool custom_after = g_custom_stage.present && stage_count() > kCustomStageIndex && limit <= kCustomStageIndex;
    if (direction < 0) {
        if (cursor <= 0) return custom_after ? kCustomStageIndex : limit - 1;
        if (custom_after && cursor == kCustomStageIndex) return limit - 1;
        return cursor - 1;
    }
    if (custom_after && cursor == kCustomStageIndex) return 0;
    if (cursor + 1 >= limit) return custom_after ? kCustomStageIndex : 0;
    return cursor + 1;
}

void brelion::execute_action(int code) {
    switch (code) {
    case ACTION_TURN_LEFT:
    case ACTION_TURN_RIGHT:
        if (proton) proton->change_direction(code == ACTION_TURN_LEFT ? TURN_LEFT : TURN_RIGHT);
        if (mixer) mixer->trigger_turn_duck();
        if (status == STATUS_TUTORIAL) tutorial_turned(code == ACTION_TURN_LEFT ? TURN_LEFT : TURN_RIGHT);
        break;
    case ACTION_NEW_GAME:
    case ACTION_NEW_GAME_ALT:
        tutorial_active = true;
        browser_pick = false;
        tutorial_step = 0;
        tutorial_timer = 0;
        actual_stage = 1;
        status = change_stage(1, true);
        break;
    case ACTION_MENU_ENTER: menu_move(MENU_ENTER); break;
    case ACTION_TRAINING: status = change_stage(STAGE_TRAINING, true); break;
    case ACTION_MENU_UP: menu_move(MENU_PREVIOUS); break;
    case ACTION_MENU_DOWN: menu_move(MENU_NEXT); break;
    case ACTION_QUIT_TO_MENU:
        if (tutorial_step >= 0) tutorial_step = -1;
        tutorial_active = false;
        execute_action(ACTION_MENU);
        break;
    case ACTION_LOAD_ENEMY: load_new_enemy(); break;
    case ACTION_CONTINUE:
        browser_pick = false;
        actual_stage = user_stage > stage_count() ? stage_count() : user_stage;
        status = change_stage(actual_stage, true);
        break;
    case ACTION_BROWSER:
        refresh_custom_stage();
        actual_stage = STAGE_BROWSER;
        load_miniatures();
        status = STATUS_BROWSER;
        break;
    case ACTION_MENU_BACK:
    case ACTION_MENU_BACK_ALT: menu_move(MENU_BACK); break;
    case ACTION_CYCLE_COLOR:
        user_color = (user_color + 1) % 3;
        if (proton) proton->change_color(user_color);
        save_progress();
        break;
    case ACTION_TOGGLE_DIFFICULTY:
        user_difficulty = 1 - user_difficulty;
        show_text(interface, BUTTON_DIFFICULTY, user_difficulty == 1 ? "hard" : "easy", -1);
        save_progress();
        break;
    case ACTION_TOGGLE_SOUND:
        user_sound = !user_sound;
        if (mixer) mixer->set_enabled(user_sound);
        show_text(interface, BUTTON_SOUND, user_sound ? "on" : "off", -1);
        save_progress();
        break;
    case ACTION_RETRY: status = change_stage(actual_stage, false); break;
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
        actual_stage = map_cursor + 1;
        status = change_stage(actual_stage, true);
        break;
    case ACTION_UNLOCK_ALL: all_stages_unlocked = !all_stages_unlocked; break;
    case ACTION_MENU:
        load_stage(STAGE_MENU);
        status = STATUS_MENU_RETURN;
        view_mode = VIEW_CHASE;
        break;
    case ACTION_RESUME: status = STATUS_PLAYING; break;
    case ACTION_CREDITS: status = STATUS_CREDITS; break;
    case ACTION_VOLUME_UP:
    case ACTION_VOLUME_DOWN:
        if (mixer) mixer->set_volume(mixer->volume + (code == ACTION_VOLUME_UP ? 10 : -10));
        save_progress();
        break;
    default: break;
    }
}

// The cursor walks three groups of four menu faces: the main ring 0..3, the
// setup ring 4..7 and the options ring 8..11.
void brelion::menu_move(int direction) {
    if (!interface) return;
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
// Stage loading and the browser

static const char* stage_name_of_slot(int slot) { return catalogue_stage_name(slot); }

// The key a slot's record is saved under: the custom stage's never meets a catalogue stage's.
static std::string save_key_of_slot(int slot) {
    if (slot == kCustomStageIndex) return save_key_for_custom_stage(g_custom_stage.name);
    return save_key_for_stage_name(stage_name_of_slot(slot));
}

void brelion::load_stage(int stage, bool flag) {
    actual_stage = stage;
    play_mode = PLAY_NAVIGATION;
    round_result = ROUND_RUNNING;
    unload_stage();
    stage_terrain = new terrain();
    if (stage == STAGE_MENU) {
        stage_terrain->create_from_array(MENU_FACE_COUNT, MENU_DATA);
        stage_terrain->init(0, 0, 0, 20);
        stage_terrain->skeleton_mode = SKELETON_STATIC;
        ship_count = 1;
        load_proton(flag);
        menu_battle::spawn(this);
        return;
    }
    create_miniatures();
    if (stage == STAGE_TRAINING) {
        stage_terrain->create_from_miniature(miniatures[0]);
        stage_terrain->init(0, 0, 0, 20);
        stage_terrain->skeleton_mode = SKELETON_BUILDING;
        load_proton(flag);
        return;
    }
    int total = stage_count();
    int slot = stage - 1;
    if (slot > total - 1) slot = total - 1;
    if (slot < 0) slot = 0;
    miniature* m = miniatures[slot];
    stage_terrain->create_from_miniature(m);
    stage_terrain->init(0, 0, 0, 20);
    stage_terrain->skeleton_mode = SKELETON_BUILDING;
    load_proton(flag);
    int cubes = m ? m->cube_count : 0;
    if (cubes < 0) cubes = 0;
    int ships = user_difficulty != 0 ? 2 * cubes + 1 : cubes + 1;
    if (ships > MAX_SHIPS) ships = MAX_SHIPS;
    ship_count = ships;
    autoload_eletrons(ships - 1);
    if (stage_terrain->count <= 0) ship_count = 1;  // a field without faces holds no enemies
    show_message(stage_name_of_slot(slot), -1);
}

// The HUD's enemy counter: the text and the button that shows it always follow eletrons_left.
static void show_enemies_left(brelion* game) {
    snprintf(game->eletrons_left_text, sizeof game->eletrons_left_text, "%02d", game->eletrons_left);
    show_text(game->interface, BUTTON_ENEMIES, game->eletrons_left_text, -1);
}

// Every write to the message line goes through here, so that the line's age
// and whether it may fade away always belong to the text it shows. A text
// shown at once is shown fully, even after an earlier text faded out.
void brelion::show_message(const char* text, int fade, bool stays) {
    show_text(interface, BUTTON_MESSAGE, text, fade);
    if (fade <= 0 && interface && interface->buttons[BUTTON_MESSAGE]) {
        interface->buttons[BUTTON_MESSAGE]->fading = false;
        interface->buttons[BUTTON_MESSAGE]->color[3] = 255;
    }
    message_age = 0;
    message_stays = stays;
}

// During a round the message line says its piece and then gets out of the
// way; the loss text stays, and so does everything the tutorial says.
void brelion::age_message(float elapsed_ms) {
    if (message_age < MESSAGE_HOLD_MS + MESSAGE_FADE_MS) message_age += elapsed_ms > 0 ? (int)elapsed_ms : 0;
    button* b = interface ? interface->buttons[BUTTON_MESSAGE] : nullptr;
    if (!b || message_stays || tutorial_active || message_age <= MESSAGE_HOLD_MS) return;
    if (actual_stage == STAGE_MENU || actual_stage == STAGE_BROWSER || actual_stage == STAGE_SPLIT) return;
    if (status == STATUS_TUTORIAL) return;
    int past = message_age - MESSAGE_HOLD_MS;
    int alpha = past >= MESSAGE_FADE_MS ? 0 : 255 - 255 * past / MESSAGE_FADE_MS;
    b->fading = false;
    if (alpha < b->color[3]) b->color[3] = alpha;
}

void brelion::unload_stage() {
    delete stage_terrain;
    stage_terrain = nullptr;
    delete proton;
    proton = nullptr;
    for (enemy*& e : eletrons) {
        delete e;
        e = nullptr;
    }
    ship_count = 1;
    eletrons_left = 0;
    // the HUD must not go on counting the enemies of the stage that just went away
    show_enemies_left(this);
}

// Centres the custom stage's model on its place and shrinks it to the size of a
// catalogue stage's; its view is then the same for every custom stage.
static void frame_custom_preview(miniature* m) {
    float centre[3];
    m->turning_centre(centre);
    m->move_to(m->offset[0] - (int)std::lround(centre[0]),
               m->offset[1] + (int)std::lround(CUSTOM_MINIATURE_Y - centre[1]),
               m->offset[2] - (int)std::lround(centre[2]));
    const float reach = m->reach();
    m->scale = reach > CUSTOM_PREVIEW_REACH ? CUSTOM_PREVIEW_REACH / reach : 1.0f;
    const int eye[3] = {-CUSTOM_VIEW_DISTANCE, CUSTOM_MINIATURE_EYE_HEIGHT, 0};
    const int target[3] = {0, CUSTOM_MINIATURE_Y, 0};
    for (int k = 0; k < 3; ++k) {
        m->view_eye[k] = eye[k];
        m->view_target[k] = target[k];
    }
}

void brelion::create_miniatures() {
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i) {
        if (miniatures[i]) continue;
        miniature* m;
        if (i < kCatalogueStages) {
            const stage_entry& entry = LEVEL_TABLE[i];
            m = new miniature(entry.cubes, entry.cube_count, 0, -MINIATURE_ROW_STEP * (i / 5),
                              MINIATURE_ROW_STEP * (i % 5), entry.name);
            m->view_eye[0] = m->bound_max[0] - 14;
            m->view_eye[1] = BROWSER_ROW_EYE_HEIGHT[i / 5];
            m->view_eye[2] = m->view_target[2];
        } else {
            m = new miniature(g_custom_stage.cubes, g_custom_stage.count, 0, CUSTOM_MINIATURE_Y, 0,
                              g_custom_stage.name);
            frame_custom_preview(m);
        }
        miniatures[i] = m;
    }
}

bool brelion::refresh_custom_stage() {
    if (!custom_source) return false;
    // the custom stage in play keeps what it was started with; the next look takes the change
    if (actual_stage == STAGE_CUSTOM) return false;
    const bool had = g_custom_stage.present && miniatures[kCustomStageIndex];
    const std::string old_name = g_custom_stage.name;
    const int old_record = had ? miniatures[kCustomStageIndex]->best_score : kNoBestScore;
    if (!reload_custom_stage(custom_source)) return false;
    delete miniatures[kCustomStageIndex];
    miniatures[kCustomStageIndex] = nullptr;
    create_miniatures();
    // the record belongs to the name: saved again under it the stage keeps it, renamed it starts afresh
    miniature* m = miniatures[kCustomStageIndex];
    if (m && had && old_name == g_custom_stage.name) m->best_score = old_record;
    if (interface) interface->stage_total = stage_count();
    return true;
}

void brelion::follow_custom_stage(const custom_stage_source& source) {
    delete custom_source;
    custom_source = new custom_stage_source(source);
}

void brelion::load_miniatures() {
    create_miniatures();
    map_cursor = 0;
    glide_cursor = 0;
    glide_speed = BROWSER_GLIDE_SPEED;
    miniature* m = miniatures[0];
    if (m) {
        if (scene_camera)
            scene_camera->update_pos(m->view_eye[0], m->view_eye[1], m->view_eye[2], m->view_target[0],
                                     m->view_target[1], m->view_target[2]);
        m->color[3] = 255;
    }
    show_message(stage_name_of_slot(0), -1);
}

void brelion::on_miniature_change() {
    int i = map_cursor;
    if (i < 0 || i >= stage_count() || i >= MINIATURE_SLOTS || !miniatures[i]) return;
    miniature* m = miniatures[i];
    if (i != glide_cursor) {
        glide_speed = glide_speed_between(glide_cursor, i);
        glide_cursor = i;
    }
    move_camera(scene_camera, m->view_eye[0], m->view_eye[1], m->view_eye[2], glide_speed);
    move_lookat(scene_camera, m->view_target[0], m->view_target[1], m->view_target[2], glide_speed);
    m->color[3] = 255;
    show_message(stage_name_of_slot(i), -1);
}

int brelion::glide_speed_between(int from, int to) const {
    if (from != kCustomStageIndex && to != kCustomStageIndex) return BROWSER_GLIDE_SPEED;
    const miniature* m = to >= 0 && to < MINIATURE_SLOTS ? miniatures[to] : nullptr;
    if (!m || !scene_camera) return BROWSER_GLIDE_SPEED;
    float gap = 0.0f;
    for (int k = 0; k < 3; ++k) {
        gap = std::fmax(gap, std::fabs(scene_camera->eye[k] - m->view_eye[k]));
        gap = std::fmax(gap, std::fabs(scene_camera->target[k] - m->view_target[k]));
    }
    const int speed = (int)std::ceil(gap * 10.0f / NEIGHBOUR_GLIDE_TICKS);
    return speed > BROWSER_GLIDE_SPEED ? speed : BROWSER_GLIDE_SPEED;
}

// One easing step of three coordinates toward a goal; true once all arrived.
static bool ease_point(float point[3], float x, float y, float z, int speed) {
    const float goal[3] = {x, y, z};
    float step = speed * 0.1f;
    bool arrived = true;
    for (int k = 0; k < 3; ++k) {
        float gap = goal[k] - point[k];
        if (step >= std::fabs(gap)) {
            point[k] = goal[k];
        } else {
            point[k] += gap > 0 ? step : -step;
            arrived = false;
        }
    }
    return arrived;
}

bool brelion::move_camera(camera* cam, float x, float y, float z, int speed) {
    return cam ? ease_point(cam->eye, x, y, z, speed) : true;
}

bool brelion::move_lookat(camera* cam, float x, float y, float z, int speed) {
    return cam ? ease_point(cam->target, x, y, z, speed) : true;
}

void brelion::show_stage() {
    tick_interval = TICK_MENU;
    if (!proton) {
        status = STATUS_PLAYING;
        return;
    }
    camera* cam = proton->chase_camera;
    if (!cam) {
        proton->state = SHIP_ACTIVE;
        status = STATUS_PLAYING;
        return;
    }
    proton->state = SHIP_APPEARING;
    cam->set_coordinates(cam->eye[0], cam->eye[1], cam->eye[2], proton->x, proton->y, proton->z);
    int leg = fly_in_step < 0 ? 0 : (fly_in_step > 2 ? 2 : fly_in_step);
    float d = FLY_IN_LEGS[leg];
    if (!move_camera(cam, fly_in_target[0] - d, fly_in_target[1] + d, fly_in_target[2] - d, 1)) return;
    if (leg < 2) {
        fly_in_step = leg + 1;
        return;
    }
    countdown = START_COUNTDOWN;
    next_status = tutorial_active ? STATUS_TUTORIAL : STATUS_PLAYING;
    proton->draw_size = APPEAR_SIZE;
    proton->draw_alpha = APPEAR_ALPHA;
    if (stage_terrain) stage_terrain->change_color(100, 100, 100, 255);
    play(mixer, EFFECT_COUNTDOWN);
    show_message(tutorial_active ? "welcome to brelion's tutorial" : "navigation mode", 255);
    status = STATUS_COUNTDOWN;
}

void brelion::show_staff() {
    tick_interval = TICK_MENU;
    countdown += 1;
    if (countdown <= CREDITS_PAGE_TICKS) return;
    countdown = 0;
    if (!interface) return;
    interface->credits_page = (interface->credits_page + 1) % CREDIT_PAGES;
    int page = interface->credits_page;
    if (page < 0) page = 0;
    show_text(interface, BUTTON_CREDIT_ROLE, interface->credit_lines[page], 200);
    show_text(interface, BUTTON_CREDIT_NAME, interface->credit_lines[page + CREDIT_PAGES], 200);
}

// ---------------------------------------------------------------------------
// Rounds

void brelion::load_proton(bool) {
    if (!stage_terrain) return;
    delete proton;
    proton = new player();
    proton->random = &random;
    proton->change_color(user_color);
    int s = stage_terrain->start_face;
    if (s < 0 || s >= stage_terrain->count) s = 0;
    plane* f = face_at(stage_terrain, s);
    if (!f) {
        proton->restart();
        return;
    }
    proton->start_face = s;
    proton->face = s;
    proton->start_orientation = f->orientation;
    proton->start_heading = actual_stage == STAGE_MENU ? f->orientation + 1 : f->orientation - 2;
    int h = f->size / 2;
    face_to_world(f->axis, f->level, f->origin_u + h, f->origin_v + h, proton->start_x, proton->start_y,
                  proton->start_z);
    proton->restart();
    proton->init(stage_terrain->planes);
}

void brelion::place_enemy(enemy* e, int face_index) {
    plane* f = face_at(stage_terrain, face_index);
    if (!e || !f) return;
    e->random = &random;
    int o = f->orientation;
    e->start_orientation = e->orientation = o;
    e->start_heading = e->heading = o <= 5 ? o + 1 : 5;
    e->start_face = e->face = face_index;
    piece* start = cell_at(f, f->size * f->size / 2);
    float px, py, pz;
    if (start) {
        px = start->x;
        py = start->y;
        pz = start->z;
    } else {
        piece* first = cell_at(f, 0);
        float half = f->size * 0.5f;
        px = (first ? first->x : 0.0f) + half;
        py = (first ? first->y : 0.0f) + half;
        pz = (first ? first->z : 0.0f) + half;
        float level = static_cast<float>(f->level);
        if (f->axis == AXIS_X) px = level;
        else if (f->axis == AXIS_Y) py = level;
        else pz = level;
    }
    e->set_position(px, py, pz);
    e->start_x = static_cast<int>(px);
    e->start_y = static_cast<int>(py);
    e->start_z = static_cast<int>(pz);
    piece* under = cell_at(f, f->find_piece_index(px, py, pz));
    if (under) under->restart();
    e->restart();
    e->init(stage_terrain->planes);
}

// The enemy kind by stage and difficulty: the menu field and anything beyond
// the catalogue fall into the last range.
static int draw_enemy_kind(int stage, int difficulty, game_random& random) {
    if (stage == STAGE_TRAINING) return 0;
    if (difficulty == 1) return stage <= 9 ? random.next() % 3 : random.next() % 4;
    if (stage <= 2) return 0;
    if (stage <= 9) return random.next() % 2;
    if (stage <= 14) return random.next() % 3;
    return random.next() % 4;
}

void brelion::autoload_eletrons(int n) {
    if (!stage_terrain || stage_terrain->count <= 0) return;
    int count = stage_terrain->count;
    int p = proton ? proton->face : 0;
    int made = 0;
    for (int attempt = 0; attempt < n && made < MAX_SHIPS - 1; ++attempt) {
        int f = random.next() % count;
        if (count > 1 && f == p) f = (f + 1) % count;
        if (!face_at(stage_terrain, f)) {
            if (p != 0 && face_at(stage_terrain, 0)) {
                f = 0;
            } else {
                f = -1;
                for (int k = 1; k < count; ++k)
                    if (k != p && face_at(stage_terrain, k)) {
                        f = k;
                        break;
                    }
            }
            if (f < 0) continue;
        }
        enemy* e = new enemy();
        e->ship_id = made + 1;
        e->kind = draw_enemy_kind(actual_stage, user_difficulty, random);
        switch (e->kind) {
        case 0: e->color[0] = 100; e->color[1] = 0; e->color[2] = 0; break;
        case 1: e->color[0] = 220; e->color[1] = 90; e->color[2] = 5; break;
        case 2: e->color[0] = 120; e->color[1] = 0; e->color[2] = 0; break;
        default:
            e->color[0] = random.next() % 200;
            e->color[1] = random.next() % 200;
            e->color[2] = random.next() % 200;
            break;
        }
        e->color[3] = 255;
        place_enemy(e, f);
        e->state = SHIP_DORMANT;
        delete eletrons[made];  // callers clear the slots; never leak one that was left
        eletrons[made] = e;
        ++made;
    }
    ship_count = made + 1;
    eletrons_left = made;
    destroyed_count = 0;
    engaged_count = 0;
    show_enemies_left(this);
}

void brelion::load_new_enemy() {
    if (play_mode == PLAY_COMBAT) return;
    for (enemy*& e : eletrons) {
        delete e;
        e = nullptr;
    }
    ship_count = 2;
    autoload_eletrons(1);
    play_mode = PLAY_NAVIGATION;
    show_message("navigation mode", 255);
    round_result = ROUND_RUNNING;
    engaged_count = 0;
    engaged_index = 0;
    destroyed_count = 0;
    if (proton) {
        proton->state = SHIP_ACTIVE;
        proton->draw_size = 0.0f;
        proton->draw_alpha = 100.0f;
    }
}

void brelion::age_terrain_pieces() {
    if (!stage_terrain) return;
    for (int i = 0; i < stage_terrain->count && i < kMaxFaces; ++i) {
        plane* f = stage_terrain->planes[i];
        // most faces hold no running tail or burst; the flag comes back with the next one
        if (!f || !f->may_age) continue;
        int cells = face_cells(f);
        bool ageing = false;
        for (int k = 0; k < cells; ++k) {
            piece* c = f->pieces[k];
            if (c && c->expiring && (c->taken || c->phase == PIECE_PHASE_BURSTING)) {
                c->age += 1.0;
                ageing = true;
            }
        }
        f->may_age = ageing;
    }
}

void brelion::decrement_score() {
    score -= 1;
    snprintf(score_text, sizeof score_text, "%06d", score);
    show_text(interface, BUTTON_SCORE, score_text, -1);
}

// Effect 7 and the stereo sweep after the player crossed a bent edge.
static void corner_sound(sound_mixer* mixer, const player* p, bool warp) {
    if (!mixer || !crossed_bent_edge(p)) return;
    mixer->play_effect(EFFECT_CORNER);
    if (warp) mixer->trigger_corner_warp(p->direction < 0 ? -1 : 1);
}

static void explosion_at(sound_mixer* mixer, const camera* listener, const ship* s) {
    if (mixer && listener)
        mixer->play_explosion(listener->eye[0], listener->eye[1], listener->eye[2], s->x, s->y, s->z);
}

int brelion::navigate() {
    if (!proton || !stage_terrain || proton->state == SHIP_APPEARING) return status;
    if (round_result == ROUND_LOST) {
        proton->state = SHIP_STOPPED;
        show_message(LOSS_TEXT, -1, true);
        return 1;
    }
    proton->move(stage_terrain->planes, play_mode);
    corner_sound(mixer, proton, true);
    for (int j = 0; j <= ship_count - 2 && j < MAX_SHIPS; ++j) {
        enemy* e = eletrons[j];
        if (!e || e->face != proton->face || e->state != SHIP_DORMANT) continue;
        play_mode = PLAY_COMBAT;
        show_message("combat mode", 255);
        stage_terrain->combat_mode();
        e->state = SHIP_ACTIVE;
        engaged_count += 1;
        engaged_index = j;
        stage_terrain->change_color(e->color[0], e->color[1], e->color[2], 255);
        play(mixer, EFFECT_COMBAT_BEGIN);
    }
    return status;
}

int brelion::combat() {
    if (!proton || !stage_terrain) return status;
    if (round_result == ROUND_LOST) {
        proton->state = SHIP_STOPPED;
        show_message(LOSS_TEXT, -1, true);
        return 1;
    }
    int r = proton->move(stage_terrain->planes, play_mode);
    corner_sound(mixer, proton, true);
    if (r != 0) {
        proton->state = SHIP_EXPLODING;
        proton->draw_size = proton->cube_size;
        proton->draw_alpha = static_cast<float>(proton->color[3]);
        stage_terrain->fire_up_cue(proton->ship_id);
        round_result = ROUND_LOST;
        over_buttons_shown = false;
        show_message(LOSS_TEXT, -1, true);
        play(mixer, EFFECT_PLAYER_CRASH);
        explosion_at(mixer, scene_camera, proton);
        return 1;
    }
    decrement_score();
    for (int j = 0; j <= ship_count - 2 && j < MAX_SHIPS; ++j) {
        enemy* e = eletrons[j];
        if (!e || e->face != proton->face || e->state != SHIP_DORMANT) continue;
        e->state = SHIP_ACTIVE;
        engaged_count += 1;
        engaged_index = j;
        play(mixer, EFFECT_COMBAT_BEGIN);
    }
    if (ship_count <= 1) return status;
    enemy* last = nullptr;
    for (int j = 0; j <= ship_count - 2 && j < MAX_SHIPS; ++j) {
        enemy* e = eletrons[j];
        if (!e || e->state != SHIP_ACTIVE) continue;
        if (e->move(stage_terrain->planes, proton->orientation) == 0) continue;
        e->state = SHIP_EXPLODING;
        stage_terrain->fire_up_cue(e->ship_id);
        destroyed_count += 1;
        eletrons_left = eletrons_left > 0 ? eletrons_left - 1 : 0;
        show_enemies_left(this);
        play(mixer, EFFECT_SHIP_DESTROYED);
        explosion_at(mixer, scene_camera, e);
        if (destroyed_count >= ship_count - 1) {
            last = e;
            break;
        }
        bool fighting = false;
        for (int k = 0; k <= ship_count - 2 && k < MAX_SHIPS; ++k)
            if (eletrons[k] && eletrons[k]->state == SHIP_ACTIVE) fighting = true;
        if (!fighting) {
            play_mode = PLAY_NAVIGATION;
            stage_terrain->navigation_mode();
            stage_terrain->change_color(stage_terrain->color[0], stage_terrain->color[1], stage_terrain->color[2], 255);
            show_message("navigation mode", 255);
        }
    }
    if (!last) return status;
    if (actual_stage == STAGE_TRAINING) {
        round_result = ROUND_TRAINING_WON;
        show_message("you win", 255);
        status = STATUS_CRASHED;
        return 1;
    }
    stage_terrain->change_color(255, 255, 255, 255);
    tick_interval = TICK_MENU;
    if (status != STATUS_STAGE_OVER) level_complete(last);
    return status;
}

void brelion::level_complete(enemy* last) {
    if (status == STATUS_STAGE_OVER) {
        tick_interval = TICK_MENU;
        return;
    }
    new_high_score = false;
    int i = actual_stage - 1;
    miniature* m = i >= 0 && i < stage_count() && i < MINIATURE_SLOTS ? miniatures[i] : nullptr;
    // The first clear sets the record: a plain "stage clear", there was nothing to beat.
    // Only a later clear that beats it is a new high score.
    const bool first = m && m->best_score == kNoBestScore;
    if (m && (first || m->best_score < score)) {
        m->best_score = score;
        new_high_score = !first;
        save_progress();
    }
    show_message(new_high_score ? "new high score" : "stage clear", 255);
    play(mixer, new_high_score ? EFFECT_NEW_HIGH_SCORE : EFFECT_STAGE_CLEAR);
    status = STATUS_STAGE_OVER;
    outro_step = 0;
    over_buttons_shown = false;
    if (proton && proton->chase_camera && last) {
        outro_target[0] = last->x;
        outro_target[1] = last->y;
        outro_target[2] = last->z;
        camera* cam = proton->chase_camera;
        cam->set_coordinates(cam->eye[0], cam->eye[1], cam->eye[2], last->x, last->y, last->z);
    }
}

void brelion::stage_over() {
    tick_interval = TICK_MENU;
    if (actual_stage == STAGE_TRAINING) {
        if (round_result == ROUND_LOST && proton && proton->state == SHIP_EXPLODING) return;
        if (round_result == ROUND_TRAINING_WON && eletrons[0] && eletrons[0]->state == SHIP_EXPLODING) return;
        for (enemy*& e : eletrons) {
            delete e;
            e = nullptr;
        }
        ship_count = 1;
        eletrons_left = 0;
        show_enemies_left(this);
        if (stage_terrain) {
            stage_terrain->navigation_mode();
            stage_terrain->change_color(stage_terrain->color[0], stage_terrain->color[1], stage_terrain->color[2], 255);
        }
        play_mode = PLAY_NAVIGATION;
        status = STATUS_PLAYING;
        return;
    }
    camera* cam = proton ? proton->chase_camera : nullptr;
    status = STATUS_STAGE_OVER;
    if (round_result == ROUND_LOST) {
        if (cam && !move_camera(cam, OUTRO_PARK, OUTRO_PARK, OUTRO_PARK, 1)) return;
        if (over_buttons_shown) return;
        over_buttons_shown = true;
        if (interface) {
            interface->activate_buttons(LOSS_BUTTONS, 2);
            button* retry = interface->buttons[BUTTON_RETRY];
            if (retry) {
                retry->visible = true;
                retry->active = true;
            }
        }
        show_text(interface, BUTTON_RETRY, "try again", -1);
        play(mixer, EFFECT_PLAYER_CRASH);
        return;
    }
    if (cam) {
        if (outro_step == 0) {
            if (move_camera(cam, outro_target[0] - 3, outro_target[1] + 2, outro_target[2] - 3, 1)) outro_step = 1;
            return;
        }
        if (!move_camera(cam, OUTRO_PARK, OUTRO_PARK, OUTRO_PARK, 1)) return;
    }
    if (over_buttons_shown) return;
    over_buttons_shown = true;
    if (interface) interface->activate_buttons(CLEAR_BUTTONS, 2);
}

// ---------------------------------------------------------------------------
// Tutorial

namespace {

// What each step says: the keyboard's words, and a touch screen's where the
// two differ. Null = the step shows nothing new.
struct tutorial_line {
    const char* keys;
    const char* touch;
};

const tutorial_line TUTORIAL_LINES[20] = {
    {nullptr, nullptr},                                                  // 0: the fly-in welcomed
    {"you are this blinking cube", nullptr},                             // 1
    {"look, you have a tail", nullptr},                                  // 2
    {"and these colored squares are your guides", nullptr},              // 3
    {"red ones point left, blue ones point right", nullptr},             // 4
    {"press <a> or the left arrow to turn left", "tap the left part of the screen to turn left"}, // 5
    {"now press <d> or the right arrow to turn right", "now tap the right part to turn right"},   // 6
    {"ok, good. practice a bit ...", nullptr},                           // 7
    {"navigation mode done, let's see combat mode", nullptr},            // 8
    {"now i will load an enemy. press <enter> to do it", "now i will load an enemy. tap next to do it"}, // 9
    {"drive onto the colored face, the enemy waits there", nullptr},     // 10
    {"there it is, he also has a tail ...", nullptr},                    // 11
    {"his tail is growing, and so is yours ...", nullptr},               // 12
    {nullptr, nullptr},                                                  // 13: never shown
    {"your mission: don't crash into any tail", nullptr},                // 14
    {"press <enter> when ready to fight", "tap next when ready to fight"}, // 15
    {"combat mode", nullptr},                                            // 16
    {nullptr, nullptr},                                                  // 17: by the fight's end
    {"remember, left and right are relative to you ...", nullptr},       // 18
    {nullptr, nullptr},                                                  // 19: the stage starts
};

} // namespace

// Steps 5 and 6 wait for the turn they ask for, 10 for the enemy's face, 16 for the fight's end.
bool tutorial_takes_next(int step) {
    return step != TUTORIAL_STEP_TURN_LEFT && step != TUTORIAL_STEP_TURN_RIGHT && step != TUTORIAL_STEP_MEET_ENEMY &&
           step != TUTORIAL_STEP_FIGHT;
}

void brelion::tutorial_turned(int turn) {
    if ((tutorial_step == TUTORIAL_STEP_TURN_LEFT && turn == TURN_LEFT) ||
        (tutorial_step == TUTORIAL_STEP_TURN_RIGHT && turn == TURN_RIGHT))
        step_tutorial();
}

const char* tutorial_text(int step, int round_result, bool touch) {
    if (step == 17) return round_result == ROUND_LOST ? "you lose, better luck next time" : "you win, congratulations";
    if (step < 0 || step >= 20) return nullptr;
    const tutorial_line& line = TUTORIAL_LINES[step];
    return touch && line.touch ? line.touch : line.keys;
}


void brelion::step_tutorial() {
    tutorial_timer = 0;
    if (tutorial_step == 12) {
        tutorial_step = 14;
        show_message(tutorial_text(14, round_result, touch_last), 255);
        return;
    }
    tutorial_step += 1;
    switch (tutorial_step) {
    case 1:
        if (proton) {
            proton->state = SHIP_APPEARING;
            proton->draw_size = proton->cube_size;
            proton->draw_alpha = 0.0f;
        }
        break;
    case TUTORIAL_STEP_MEET_ENEMY:
        load_new_enemy();
        // the enemy's face is out of sight behind the chase camera: the overview shows where it is
        tutorial_view_before = view_mode;
        view_mode = VIEW_OVERVIEW;
        break;
    case 18: restart(); break;
    case 19:
        tutorial_active = false;
        tutorial_step = -1;
        status = change_stage(1, true);
        return;
    default: break;
    }
    const char* text = tutorial_text(tutorial_step, round_result, touch_last);
    if (text) show_message(text, 255);
}

void brelion::tutorial() {
    tick_interval = TICK_MENU;
    if (!proton || !stage_terrain) return;
    plane** faces = stage_terrain->planes;
    switch (tutorial_step) {
    case 0: case 1: case 11: case 14: case 15: case 17: case 18: return;
    case TUTORIAL_STEP_FIGHT: {
        tick_interval = tick_for(user_difficulty);
        bool crashed = false;
        int r = proton->move(faces, play_mode);
        corner_sound(mixer, proton, false);
        if (r != 0) {
            stage_terrain->fire_up_cue(proton->ship_id);
            round_result = ROUND_LOST;
            proton->state = SHIP_EXPLODING;
            proton->draw_size = proton->cube_size;
            proton->draw_alpha = static_cast<float>(proton->color[3]);
            crashed = true;
        } else {
            enemy* e = eletrons[0];
            if (e && e->move(faces, proton->orientation) != 0) {
                stage_terrain->fire_up_cue(e->ship_id);
                round_result = ROUND_TRAINING_WON;
                e->state = SHIP_EXPLODING;
                crashed = true;
            }
        }
        if (crashed) {
            play(mixer, EFFECT_SHIP_DESTROYED);
            step_tutorial();
        }
        return;
    }
    default: break;
    }
    // the driving steps, and the self-advancing 10 and 12 on top of them
    tick_interval = tick_for(user_difficulty);
    proton->move(faces, play_mode);
    corner_sound(mixer, proton, false);
    enemy* e = eletrons[0];
    if (tutorial_step == TUTORIAL_STEP_MEET_ENEMY && e) {
        if (e->face == proton->face && e->state == SHIP_DORMANT) {
            play_mode = PLAY_COMBAT;
            stage_terrain->combat_mode();
            stage_terrain->change_color(e->color[0], e->color[1], e->color[2], 255);
            e->state = SHIP_ACTIVE;
            play(mixer, EFFECT_COMBAT_BEGIN);
            view_mode = tutorial_view_before;
        }
        if (e->state == SHIP_ACTIVE) {
            e->move(faces, proton->orientation);
            tutorial_timer += 1;
        }
        if (tutorial_timer >= 2) step_tutorial();
    } else if (tutorial_step == 12 && e && e->state == SHIP_ACTIVE) {
        if (tutorial_timer == 0) e->change_direction(TURN_RIGHT);
        e->move(faces, proton->orientation);
        tutorial_timer += 1;
        if (tutorial_timer >= 2) step_tutorial();
    }
}

// ---------------------------------------------------------------------------
// Drawing

void brelion::print() {
    print_screen();
    print_save_notice();
}

// A failed save is told over whatever screen is up, in red along the bottom edge.
void brelion::print_save_notice() const {
    if (save_notice_ms <= 0 || !save_notice[0]) return;
    begin_2d();
    backed_text line;
    line.add(save_notice, hud_centred_x(save_notice, SAVE_NOTICE_SCALE), SAVE_NOTICE_Y, SAVE_NOTICE_SCALE, 255, 90, 90,
             255);
    line.draw();
    end_2d();
}

void brelion::print_screen() {
    if (actual_stage == STAGE_MENU) {
        if (status == STATUS_INTRO || status == STATUS_COUNTDOWN) {
            if (scene_camera) scene_camera->locate();
            if (interface) interface->print_intro(intro_counter);
            return;
        }
        print_stage();
        if (status == STATUS_SPLIT_JOIN) {
            split_screen_menu::print_join_screen(this);
            net_match::print_overlay(this);
        } else if (!interface) {
            return;
        } else if (status == STATUS_CREDITS) {
            interface->print_staff(actual_stage);
        } else {
            interface->print_menu_interface(actual_stage, user_difficulty, user_sound, user_color,
                                            mixer ? mixer->volume : 100, fullscreen, quit_prompt_ms > 0);
        }
        return;
    }
    if (actual_stage == STAGE_SPLIT) {
        split_screen_match::print_match(this);
        if (status == STATUS_SPLIT_OVER) split_screen_match::print_match_over(this, net_match::result_keys());
        net_match::print_overlay(this);
        return;
    }
    print_stage();
    if (actual_stage == STAGE_BROWSER && status == STATUS_SPLIT_MAP) {
        split_screen_menu::print_map_select(this);
        net_match::print_overlay(this);
        return;
    }
    if (!interface) return;
    if (actual_stage == STAGE_TRAINING) interface->print_train_interface(actual_stage, paused, status, countdown);
    else if (actual_stage == STAGE_BROWSER) interface->print_solo_interface(actual_stage, browser_record());
    else if (status == STATUS_TUTORIAL) interface->print_tutorial_interface(actual_stage, tutorial_active, tutorial_step,
                                                                                  tutorial_takes_next(tutorial_step));
    else
        interface->print_game_interface(actual_stage, status, round_result, new_high_score, paused, countdown,
                                        browser_pick && round_result != ROUND_LOST);
}

void overview_view(const int extent[3], float eye[3], float target[3]) {
    int m = extent[0];
    if (extent[1] > m) m = extent[1];
    if (extent[2] > m) m = extent[2];
    float d = m < 10 ? 16.0f : 1.6f * m;
    target[0] = extent[0] / 2.0f;
    target[1] = extent[1] / 2.0f;
    target[2] = extent[2] / 2.0f;
    eye[0] = target[0];
    eye[1] = target[1] + 0.85f * d;
    eye[2] = target[2] + 1.05f * d;
}

static void set_camera(camera* cam, const float eye[3], const float target[3]) {
    cam->set_coordinates(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
    cam->up[0] = 0.0f;
    cam->up[1] = 1.0f;
    cam->up[2] = 0.0f;
}

void brelion::print_stage() {
    if (actual_stage == STAGE_MENU) {
        if (scene_camera) {
            double t = SDL_GetTicks() * 0.0003;
            const float eye[3] = {static_cast<float>(10 + 24 * std::cos(t)), static_cast<float>(15 + 12 * std::sin(t)),
                                  static_cast<float>(18 + 24 * std::sin(t))};
            const float target[3] = {10.0f, 10.0f, 10.0f};
            set_camera(scene_camera, eye, target);
            scene_camera->locate();
        }
    } else if (actual_stage == STAGE_BROWSER) {
        if (scene_camera) scene_camera->locate();
    } else if (view_mode == VIEW_CHASE) {
        if (proton && proton->chase_camera) proton->chase_camera->locate();
    } else if (view_mode == VIEW_OVERVIEW) {
        if (stage_terrain && scene_camera) {
            float eye[3], target[3];
            overview_view(stage_terrain->extent_max, eye, target);
            set_camera(scene_camera, eye, target);
            scene_camera->locate();
        }
    }

    print_stars();

    if (actual_stage == STAGE_BROWSER) {
        int total = stage_count();
        for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i)
            if (miniatures[i]) miniatures[i]->print();
        // The browser shows the miniatures alone: the field left loaded behind
        // it, with its ships, would stand in the middle of their wall.
        return;
    }

    if (stage_terrain) stage_terrain->print(true, proton ? proton->face : 0, false);

    if (proton && actual_stage != STAGE_MENU) {
        proton->print(0, false);
        plane* f = face_at(stage_terrain, proton->face);
        bool guides_wanted = user_difficulty == 0 || actual_stage == STAGE_TRAINING;
        bool tutorial_allows = !tutorial_active || tutorial_step > 2;
        if (guides_wanted && proton->state == SHIP_ACTIVE && tutorial_allows && f)
            proton->print_guides(f->orientation, f->axis);
    }

    for (int i = 0; i < ship_count - 1 && i < MAX_SHIPS; ++i) {
        enemy* e = eletrons[i];
        if (!e) continue;
        plane* f = face_at(stage_terrain, e->face);
        if (e->state != SHIP_DORMANT) {
            if (f) e->print(f->axis, false);
            continue;
        }
        if (play_mode == PLAY_COMBAT || !f || !e->gl) continue;
        // a waiting enemy is shown by washing its face in its colour
        const int(*c)[3] = f->corners;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -2.0f);
        glBegin(GL_QUADS);
        glColor4ub(static_cast<GLubyte>(e->color[0]), static_cast<GLubyte>(e->color[1]),
                   static_cast<GLubyte>(e->color[2]), 160);
        glVertex3i(c[0][0], c[0][1], c[0][2]);
        glVertex3i(c[1][0], c[1][1], c[1][2]);
        glVertex3i(c[3][0], c[3][1], c[3][2]);
        glVertex3i(c[2][0], c[2][1], c[2][2]);
        glEnd();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glLineWidth(3.5f);
        const int order[5] = {0, 1, 3, 2, 0};
        for (int k = 0; k < 4; ++k) {
            const int* a = c[order[k]];
            const int* b = c[order[k + 1]];
            e->gl->line(a[0], a[1], a[2], b[0], b[1], b[2], e->color);
        }
    }
}

void brelion::print_stars() {
    if (!scene_camera || !scene_camera->gl) return;
    glPushMatrix();
    glinterface::begin_culling();
    glinterface::begin_cube_batch();
    for (const star& s : stars)
        scene_camera->gl->solid_cube(s.x, s.y, s.z, s.red, s.green, s.blue, 200, s.size * 0.1f);
    glinterface::end_cube_batch();
    glinterface::end_culling();
    glPopMatrix();
}

void brelion::print_background() { print_stars(); }

int brelion::browser_record() const {
    const int i = map_cursor;
    if (i < 0 || i >= stage_count() || i >= MINIATURE_SLOTS || !miniatures[i]) return kNoBestScore;
    return miniatures[i]->best_score;
}

float brelion::intro_flythrough_distance() const { return 8.0f; }

// ---------------------------------------------------------------------------
// Save glue

void brelion::save_progress() {
    SaveData data;
    data.version = 1;
    data.user_color = user_color;
    data.user_difficulty = user_difficulty;
    data.user_sound = user_sound;
    data.user_stage = user_stage;
    data.fullscreen = fullscreen;
    data.user_volume = mixer ? mixer->volume : 100;
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i)
        if (miniatures[i]) data.scores[save_key_of_slot(i)] = miniatures[i]->best_score;
    int error = 0;
    if (write_save_data(data, &error)) {
        save_failure_told = false;
    } else if (error != 0 && !save_failure_told) {
        // said once, until a save works again: every later save would fail the same way
        save_failure_told = true;
        char text[sizeof save_notice];
        std::snprintf(text, sizeof text, "PROGRESS NOT SAVED: %s", std::strerror(error));
        tell_save_problem(text);
    }
}

void brelion::tell_save_problem(const char* text) {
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
    int total = stage_count();
    for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i) {
        if (!miniatures[i]) continue;
        if (i == kCustomStageIndex) {
            const int* record = custom_record(data, g_custom_stage.name);
            if (record) miniatures[i]->best_score = *record;
            continue;
        }
        auto it = data.scores.find(save_key_of_slot(i));
        if (it != data.scores.end()) miniatures[i]->best_score = it->second;
    }
}
