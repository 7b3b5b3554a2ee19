// split_screen_match.cpp - light-cycles, crashes, viewports and the result of a split-screen match.
#include "split_screen_match.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cassert>
#include <cstdio>
#include <cstring>

#include "brelion.h"
#include "button.h"
#include "camera.h"
#include "controller_input.h"
#include "game_data.h"
#include "glinterface.h"
#include "key_bindings.h"
#include "main.h"
#include "miniature.h"
#include "piece.h"
#include "plane.h"
#include "player.h"
#include "sound_mixer.h"
#include "split_screen_menu.h"
#include "stage_interface.h"
#include "state_hash.h"
#include "terrain.h"

namespace {

using split_screen_menu::SLOT_COLORS;
using split_screen_menu::SLOT_COUNT;
using split_screen_menu::SOURCE_EMPTY;
using split_screen_menu::SOURCE_KEYBOARD;

// Alpha written into the fourth colour component of every spawned light-cycle; the red, green and
// blue come from the slot's row of SLOT_COLORS.
constexpr int SLOT_ALPHA = 200;
// Size of the label and caption buffers; snprintf cuts anything longer, and the longest text built
// here, "PLAYER %d WINS!", fits.
constexpr int LABEL_BUFFER = 24;

// The face a slot starts on: one further along the face list per slot, or
// the first face there is when that one is missing.
plane* start_face_for(terrain* field, int slot, int& index) {
    // A negative start_face counts as 0. Example: start_face 2, slot 3, count 4 gives index (2 +
    // 3) % 4 = 1. The modulo needs count > 0, which start_match checks before spawning.
    int first = field->start_face < 0 ? 0 : field->start_face;
    index = (first + slot) % field->count;
    if (field->planes[index]) return field->planes[index];
    // Fallback: the lowest-numbered face present, with index updated through the reference.
    for (int i = 0; i < field->count; ++i) {
        if (field->planes[i]) {
            index = i;
            return field->planes[i];
        }
    }
    // No face at all: spawn then leaves the slot without a light-cycle.
    return nullptr;
}

// The labels and the result caption read like every other caption of the game.
void draw_text(const char* text, float x, float y, float scale, int r, int g, int b, int a) {
    draw_hud_text(text, x, y, scale, r, g, b, a);
}

// x of a caption centred on the 480-wide screen: from its first glyph's left column to its
// last glyph's right one.
float centred_x(const char* text, float scale) {
    const int n = (int)std::strlen(text);
    // An empty caption has no width, so it sits at the centre rather than a negative half-width
    // off it.
    if (n == 0) return 240.0f;
    // Glyphs step 5.5 apart and the last one is 5 wide at scale 1. Example: "DRAW!" at scale 2
    // spans (4 * 5.5 + 5) * 2 = 54, so x = 240 - 27 = 213.
    return 240.0f - 0.5f * ((n - 1) * 5.5f + 5.0f) * scale;
}


} // namespace

namespace split_screen_match {

// Frees whatever light-cycles and brains the last match left.
match::~match() { clear(); }

void match::clear() {
    // Pointers are nulled after deletion, so a second clear or the destructor deletes nothing
    // twice and racing_slot sees the slots as empty.
    for (player*& p : players_) {
        delete p;
        p = nullptr;
    }
    for (computer_player::brain*& b : brains_) {
        delete b;
        b = nullptr;
    }
    // Turns queued in a previous match must not reach the next one's first tick.
    turns_.clear();
}

// No bounds check: callers pass 0..SLOT_COUNT-1; racing() is the checked form.
bool match::racing_slot(int slot) const { return players_[slot] && !colision_[slot]; }

// Turns wait for the end of the count: every light-cycle sets off on the heading its
// player has been looking at.
bool match::steerable_slot(int slot) const { return racing_slot(slot) && count_left_ == 0; }

// Slots of other machines in an online match and computer players get no viewport here.
bool match::viewed_here(int slot) const {
    // A negative remote machine means the source belongs to this machine.
    return split_screen_menu::remote_machine_of(input_source_[slot]) < 0 && !computer_at(slot);
}

bool match::computer_at(int slot) const {
    // A level of 0 or more marks a computer player; the same level picks its brain in start_match.
    return slot >= 0 && slot < SLOT_COUNT && split_screen_menu::computer_level_of(input_source_[slot]) >= 0;
}

// Every computer player still racing picks its move for the tick, in slot order, from the field
// as the tick found it and the turns already taken.
void match::steer_computers(brelion* game) {
    terrain* field = game->stage_terrain;
    bool any = false;
    // Returns before building the field map when no computer is still racing.
    for (int i = 0; i < SLOT_COUNT; ++i) any = any || (brains_[i] && racing_slot(i));
    if (!any) return;
    ship_pose cycles[SLOT_COUNT];
    int n = 0;
    // Every present light-cycle goes into the snapshot, crashed ones too, since their trails stay
    // on the field.
    for (player* p : players_)
        if (p) cycles[n++] = p->pose();
    // The map follows the cycles once per tick, before any brain decides.
    field_map_.follow_cycles(field->planes, cycles, n);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (!brains_[i] || !racing_slot(i)) continue;
        computer_player::view v;
        v.faces = field->planes;
        v.face_count = field->faces_in_use();
        v.map = &field_map_;
        v.self = players_[i]->pose();
        for (int j = 0; j < SLOT_COUNT; ++j)
            if (j != i && racing_slot(j)) v.rivals[v.rival_count++] = players_[j]->pose();
        // Brains draw from computer_random_ in fixed slot order, so equal seeds give equal choices
        // on every machine.
        const int turn = brains_[i]->decide(v, computer_random_);
        // Any other answer keeps the heading.
        if (turn == TURN_LEFT || turn == TURN_RIGHT) players_[i]->change_direction(turn);
    }
}

void match::spawn(terrain* field, int slot) {
    int face_index = 0;
    plane* face = start_face_for(field, slot, face_index);
    // Without a face the slot stays null, so it never races and never counts towards the end.
    if (!face) return;
    player* p = new player();
    p->random = &random;
    // Ids run 1..SLOT_COUNT, one above the slot.
    p->ship_id = slot + 1;
    p->color[0] = SLOT_COLORS[slot][0];
    p->color[1] = SLOT_COLORS[slot][1];
    p->color[2] = SLOT_COLORS[slot][2];
    p->color[3] = SLOT_ALPHA;
    p->start_face = face_index;
    p->face = face_index;
    p->start_orientation = face->orientation;
    // Example: orientation 1 gives ((1 + 3) % 6) + 1 = 5; orientation 4 gives 2. The result is
    // always 1..6.
    p->start_heading = ((face->orientation + 3) % 6) + 1;
    int u = 0, v = 0;
    split_screen_match::start_cell(face->size, slot, u, v);
    // The slot's cell offset is added to the face's origin before conversion, so each slot starts
    // on a different cell of its face.
    face_to_world(face->axis, face->level, face->origin_u + u, face->origin_v + v, p->start_x, p->start_y,
                  p->start_z);
    // restart sets up from the start fields just filled in, and init then reads the faces; the
    // start fields must be set before both.
    p->restart();
    p->init(field->planes);
    // init leaves the camera looking at the origin; through the count it must show the cycle
    camera* cam = p->chase_camera;
    // The eye stays where init put it; only the point looked at moves to the cycle.
    if (cam) cam->set_coordinates(cam->eye[0], cam->eye[1], cam->eye[2], p->x, p->y, p->z);
    // Stored last, so a slot only holds a fully set-up light-cycle.
    players_[slot] = p;
}

void match::crash(brelion* game, int slot) {
    game->crash_ship(players_[slot], EFFECT_PLAYER_CRASH);
    // Set after crash_ship; from here racing_slot is false, so the slot no longer moves, steers or
    // counts as racing.
    colision_[slot] = 1;
}

void match::return_to_menu(brelion* game) {
    // The light-cycles go before the stage changes under them.
    clear();
    game->request_status(game->change_stage(STAGE_MENU, true));
    game->settle_status();
}

int match::slot_of(int source) const {
    // First slot whose source matches; -1 when none does.
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (input_source_[i] == source) return i;
    return -1;
}

// The slot a key steers and the turn it makes; -1 for a key that steers no
// joined seat. The arrow seat alone in the match keeps the one player's turn
// keys and Q E as well; beside other keyboard seats each seat has its own pair.
int match::keyboard_steering(const key_bindings& keys, int key, int& turn) const {
    // Alone means exactly one keyboard seat has joined and it is the SOURCE_KEYBOARD one.
    const bool alone = split_screen_menu::keyboard_seats_among(input_source_) == 1 && slot_of(SOURCE_KEYBOARD) >= 0;
    key_column column = KEY_LEFT;
    const int seat = keys.seat_steered_by(key, alone, &column);
    if (seat < 0) return -1;
    // The left column turns left and every other column right.
    turn = column == KEY_LEFT ? TURN_LEFT : TURN_RIGHT;
    // From seat to its source to the slot holding it; -1 when that seat did not join.
    return slot_of(split_screen_menu::KEYBOARD_SEATS[seat].source);
}

void match::draw_viewport(const brelion& game, int slot, const int rect[4]) const {
    terrain* field = game.stage_terrain;
    player* p = players_[slot];
    glViewport(rect[0], rect[1], rect[2], rect[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // rect[3] is never 0 here: print_match skips empty rectangles.
    gluPerspective(45.0, (double)rect[2] / (double)rect[3], 1.0, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (p->chase_camera) p->chase_camera->locate();
    // The field is drawn as seen from this player's face.
    field->print(true, p->face, false);
    for (player* other : players_)
        if (other) other->print(0, false);
    // Guides only at difficulty 0, for an active uncrashed light-cycle on a face index that
    // exists.
    if (game.user_difficulty == 0 && !colision_[slot] && p->state == SHIP_ACTIVE && p->face >= 0 &&
        p->face < field->count && field->planes[p->face]) {
        const plane* f = field->planes[p->face];
        p->print_guides(f->orientation, f->axis);
    }
}

void match::draw_overlay(int w, int h, int k, const int listed[SLOT_COUNT], const int rects[4][4]) const {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Projection in window pixels, so the viewport rectangles are used as they are.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Without depth testing the dividers and labels lie over the 3D views.
    glDisable(GL_DEPTH_TEST);

    // A vertical divider for two or more views, a horizontal one too from three, matching
    // viewport_layout's halves and quarters.
    if (k >= 2) {
        glColor4ub(255, 255, 255, 180);
        glLineWidth(2.0f);
        glBegin(GL_LINES);
        glVertex2f(w / 2, 0.0f);
        glVertex2f(w / 2, (float)h);
        if (k >= 3) {
            glVertex2f(0.0f, h / 2);
            glVertex2f((float)w, h / 2);
        }
        glEnd();
    }

    char label[LABEL_BUFFER];
    for (int j = 0; j < k; ++j) {
        int s = listed[j];
        // Slots are shown 1-based; a crashed one reads "OUT".
        std::snprintf(label, sizeof label, "P%d %s", s + 1, colision_[s] ? "OUT" : "");
        // 10 pixels in from its viewport's left edge and 20 below its top.
        draw_text(label, (float)(rects[j][0] + 10), (float)(rects[j][1] + rects[j][3] - 20), 1.3f,
                  SLOT_COLORS[s][0], SLOT_COLORS[s][1], SLOT_COLORS[s][2], 230);
    }
    // computer players have no viewport: a roster along the bottom says who of them still races
    int shown = 0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        if (!players_[s] || !computer_at(s)) continue;
        std::snprintf(label, sizeof label, "P%d CPU%s", s + 1, colision_[s] ? " OUT" : "");
        // Entries 110 pixels apart along y = 8; crashed ones are dimmed to alpha 120.
        draw_text(label, 10.0f + 110.0f * shown++, 8.0f, 1.2f, SLOT_COLORS[s][0], SLOT_COLORS[s][1],
                  SLOT_COLORS[s][2], colision_[s] ? 120 : 230);
    }
    end_2d();
}

// The count's number in every viewport, as far above the viewport's middle (where the chase
// camera holds the light-cycle) as the round's count stands above the screen's.
void match::draw_counts(int w, int h, int k, const int rects[4][4]) const {
    begin_2d();
    // The round's count sits COUNT_Y - COUNT_HALF above the 272-high screen's middle, 136; each
    // viewport's count keeps that same offset.
    const float above = COUNT_Y - COUNT_HALF - 136.0f;
    for (int j = 0; j < k; ++j) {
        const int* r = rects[j];
        if (r[2] <= 0 || r[3] <= 0) continue;
        // The viewport centre goes from window pixels to the 480 x 272 screen. Example: w 960, h
        // 544, rect (480, 0, 480, 272): x = 720 * 0.5 = 360, y = 136 * 0.5 = 68, plus above.
        const float x = (r[0] + 0.5f * r[2]) * 480.0f / w;
        const float y = (r[1] + 0.5f * r[3]) * 272.0f / h + above;
        draw_count(count_left_, COUNT_TICKS, x, y);
    }
    end_2d();
}

void match::start_match(brelion* game, const int sources[SLOT_COUNT], int map) {
    if (!game) return;
    // A retry keeps the old sources, so the computer check reads those.
    const int* from = map == MAP_RETRY ? input_source_ : sources;
    bool computers = false;
    for (int i = 0; i < SLOT_COUNT; ++i) computers = computers || split_screen_menu::computer_level_of(from[i]) >= 0;
    // a match of people alone draws nothing more, so its random maps stay what they were
    start_match(game, sources, map, computers ? (unsigned)random.next() : 0u);
}

void match::start_match(brelion* game, const int sources[SLOT_COUNT], int map, unsigned computer_seed) {
    if (!game) return;
    clear();
    if (map == MAP_RETRY) {
        map = last_map_idx_;
    } else {
        for (int i = 0; i < SLOT_COUNT; ++i) input_source_[i] = sources[i];
    }
    winner_slot_ = -1;
    for (int& c : colision_) c = 0;
    count_left_ = COUNT_TICKS;

    int maps = game->stage_count();
    // Any out-of-range map, MAP_RANDOM included and a retry before any match, is drawn at random.
    if (map < 0 || map >= maps) map = random.next() % maps;
    last_map_idx_ = map;

    // The previous stage is unloaded before the new terrain is made and handed to the game.
    game->unload_stage();
    game->create_miniatures();
    terrain* field = new terrain();
    game->stage_terrain = field;
    field->create_from_miniature(game->miniatures[map]);
    field->init(0, 0, 0, 20);
    field->skeleton_mode = SKELETON_BUILDING;

    // count > 0 keeps the modulo in start_face_for away from zero.
    for (int i = 0; i < SLOT_COUNT && field->count > 0; ++i)
        if (input_source_[i] != SOURCE_EMPTY) spawn(field, i);
    // Seeded before any brain exists or draws, so the first decision already uses the new
    // sequence.
    computer_random_.seed(computer_seed);
    recording_ = replay::record();
    recording_.kind = replay::KIND_MATCH;
    for (int i = 0; i < SLOT_COUNT; ++i) recording_.sources[i] = input_source_[i];
    recording_.map = map;
    recording_.seed = computer_seed;
    // Only a present custom stage has its name and cubes recorded, at most kMaxStageCubes of them.
    if (map == kCustomStageIndex && game->custom_stage.present) {
        recording_.stage_name = game->custom_stage.name;
        for (int i = 0; i < game->custom_stage.count && i < kMaxStageCubes; ++i)
            recording_.cubes.push_back({game->custom_stage.cubes[i][0], game->custom_stage.cubes[i][1],
                                        game->custom_stage.cubes[i][2]});
    }
    ticks_run_ = 0;
    // Each start, retry included, gets a new serial.
    ++serial_;
    bool computers = false;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const int level = split_screen_menu::computer_level_of(input_source_[i]);
        // A computer slot whose spawn failed gets no brain.
        if (level < 0 || !players_[i]) continue;
        brains_[i] = new computer_player::brain((computer_player::level)level);
        computers = true;
    }
    // Without computers the map is built empty.
    if (computers) field_map_.build(field->planes, field->faces_in_use());
    else field_map_.build(nullptr, 0);

    game->actual_stage = STAGE_SPLIT;
    game->request_status(STATUS_SPLIT_MATCH);
    game->tick_interval = COUNT_TICK_MS;
    // The countdown effect needs the game's mixer.
    assert(game->mixer);
    game->mixer->play_effect(EFFECT_COUNTDOWN);
    game->settle_status();
}

void match::advance(int elapsed_ms) {
    for (player* p : players_)
        if (p) p->advance(elapsed_ms);
}

void match::animate() {
    for (player* p : players_) {
        if (!p) continue;
        p->animate();
        // Each chase camera is adjusted after its cycle animates.
        if (p->chase_camera) p->chase_camera->keep_apart();
    }
}

void match::tick(brelion* game) {
    match_input set;
    // A fresh set per tick takes the turns queued since the last one.
    turns_.fill(set);
    run(game, set);
}

void match::run(brelion* game, const match_input& set) {
    if (!game || !game->stage_terrain) return;
    // Only sets with a put-out or a turn are recorded, each with the index of the tick it runs on,
    // up to MAX_ENTRIES.
    bool empty = set.out_mask == 0;
    for (uint8_t t : set.turns) empty = empty && t == 0;
    if (!empty && recording_.sets.size() < replay::MAX_ENTRIES) recording_.sets.push_back({ticks_run_, set});
    ++ticks_run_;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (set.out_mask & (1u << i)) put_out(game, i);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int dirs[net_packet::MAX_TURNS_PER_TICK];
        const int n = net_packet::unpack_turns(set.turns[i], dirs);
        // Turns during the count are dropped by turn(); on the first moving tick they are made
        // before the move.
        for (int k = 0; k < n; ++k) turn(i, dirs[k]);
    }
    // With COUNT_TICKS 36 the first 36 ticks only count down; the 37th is the first to move.
    if (count_left_ > 0) {
        --count_left_;
    } else {
        // Computers steer first, then light-cycles move in slot order, each crash flagged at once.
        steer_computers(game);
        for (int i = 0; i < SLOT_COUNT; ++i) {
            if (!racing_slot(i)) continue;
            if (players_[i]->move(game->stage_terrain->planes, PLAY_MODE_COMBAT) != CRASH_NONE) crash(game, i);
        }
    }
    // Re-read every tick, so the pace switches from the count's to the difficulty's as the count
    // ends.
    game->tick_interval = tick_ms(game->user_difficulty);
    // checked in the count too: a machine leaving during it can leave one racer alone
    int still = 0, last = -1;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (racing_slot(i)) {
            ++still;
            last = i;
        }
    }
    // Zero racers is a draw. A match started with one light-cycle ends on its first tick with that
    // slot winning.
    if (still <= 1) {
        winner_slot_ = still == 1 ? last : -1;
        game->request_status(STATUS_SPLIT_OVER);
    }
    // the session reads the match's end as soon as the set has run
    game->settle_status();
}

float match::tick_ms(int difficulty) const {
    if (count_left_ > 0) return COUNT_TICK_MS;
    // Difficulty 1 runs 55 ms ticks; every other difficulty 75.
    return difficulty == 1 ? 55.0f : 75.0f;
}

void viewport_layout(int k, int w, int h, int rects[4][4]) {
    int hw = w / 2, hh = h / 2;
    auto set = [&](int j, int x, int y, int rw, int rh) {
        rects[j][0] = x;
        rects[j][1] = y;
        rects[j][2] = rw;
        rects[j][3] = rh;
    };
    // Unused rectangles stay zero-sized, which every drawing loop skips.
    for (int j = 0; j < 4; ++j) set(j, 0, 0, 0, 0);
    // Halves and quarters take w / 2 and h / 2; the right and top ones get the odd pixel, e.g. w
    // 801 gives 400 and 401. Three views leave the fourth quarter undrawn.
    if (k == 1) {
        set(0, 0, 0, w, h);
    } else if (k == 2) {
        set(0, 0, 0, hw, h);
        set(1, hw, 0, w - hw, h);
    } else if (k >= 3) {
        set(0, 0, hh, hw, h - hh);
        set(1, hw, hh, w - hw, h - hh);
        set(2, 0, 0, hw, hh);
        set(3, hw, 0, w - hw, hh);
    }
}

void start_cell(int size, int slot, int& u, int& v) {
    // Sizes below 1 count as 1, so r is never 0.
    int n = size < 1 ? 1 : size;
    int q = n / 4;
    int r = n - 2 * q;
    u = q + (3 * slot) % r;
    // q is a quarter in from each side and r the middle span. Example size 8: q 2, r 4; slots 0..3
    // start at (2,2), (5,3), (4,4), (3,5).
    v = q + (5 * slot) % r;
}

void match::print_match(const brelion& game) const {
    if (!game.stage_terrain) return;
    int listed[SLOT_COUNT];
    int k = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (players_[i] && viewed_here(i)) listed[k++] = i;
    // a machine with no seat of its own in an online match watches everyone
    for (int i = 0; i < SLOT_COUNT && k == 0; ++i)
        if (players_[i]) listed[k++] = i;
    if (k == 0) return;
    int w = 0, h = 0;
    app_get_window_size(&w, &h);
    if (w <= 0 || h <= 0) return; // a window shrunk to nothing has no room for an overlay
    int rects[4][4];
    viewport_layout(k, w, h, rects);
    for (int j = 0; j < k; ++j) {
        // A view too small to exist is not drawn.
        if (rects[j][2] <= 0 || rects[j][3] <= 0) continue;
        draw_viewport(game, listed[j], rects[j]);
    }
    draw_overlay(w, h, k, listed, rects);
    // The count's number appears only during the count.
    if (count_left_ > 0) draw_counts(w, h, k, rects);
}

void match::print_match_over(const char* keys) const {
    begin_2d();
    const int winner = winner_slot_;
    if (winner >= 0 && winner < SLOT_COUNT) {
        char caption[LABEL_BUFFER];
        std::snprintf(caption, sizeof caption, "PLAYER %d WINS!", winner + 1);
        const int* c = SLOT_COLORS[winner];
        // The winner caption starts at a fixed x; the computer line below is centred.
        draw_text(caption, 130, 160, 2.0f, c[0], c[1], c[2], 255);
        const int level = split_screen_menu::computer_level_of(input_source_[winner]);
        if (level >= 0) {
            const char* who = level == computer_player::LEVEL_HARD ? "COMPUTER (HARD)" : "COMPUTER (EASY)";
            draw_text(who, centred_x(who, 1.4f), 138, 1.4f, c[0], c[1], c[2], 255);
        }
    } else {
        draw_text("DRAW!", 190, 160, 2.0f, 255, 255, 255, 255);
    }
    if (!keys) keys = RESULT_KEYS;
    draw_text(keys, centred_x(keys, 1.3f), 110, 1.3f, 200, 200, 200, 220);
    end_2d();
}

void match::apply(brelion* game, const game_command& c) {
    // A controller command needs a pad index of 0 or more; other devices are ignored.
    if (!game || (c.device != DEVICE_KEYBOARD && (c.device != DEVICE_CONTROLLER || c.pad < 0))) return;
    const bool pad = c.device == DEVICE_CONTROLLER;
    // the keyboard leaves with Escape, a controller with START or B
    const bool leave = pad ? c.kind == CMD_BACK || c.kind == CMD_VIEW : c.key == SDLK_ESCAPE;
    if (game->status == STATUS_SPLIT_MATCH) {
        int turn = TURN_LEFT;
        int slot = steering_for(c, game->keys, turn);
        // A steering key that cannot steer now (in the count, or for a crashed slot) is dropped
        // rather than queued.
        if (slot >= 0 && steerable_slot(slot)) turns_.push(slot, turn);
        else if (leave) return_to_menu(game);
    } else if (game->status == STATUS_SPLIT_OVER) {
        const bool again = pad ? c.kind == CMD_CONFIRM : c.key == SDLK_RETURN || c.key == SDLK_SPACE || c.key == SDLK_z;
        // The sources passed are not read for MAP_RETRY; the same ones and the same map are used.
        if (again) start_match(game, input_source_, MAP_RETRY);
        else if (leave) return_to_menu(game);
    }
}

void match::leave_to_menu(brelion* game) {
    if (game && (game->status == STATUS_SPLIT_MATCH || game->status == STATUS_SPLIT_OVER)) return_to_menu(game);
}

int match::steering_for(const game_command& c, const key_bindings& keys, int& turn) const {
    // turn is set even when -1 comes back.
    turn = TURN_LEFT;
    if (c.device == DEVICE_KEYBOARD) return keyboard_steering(keys, c.key, turn);
    if (c.device != DEVICE_CONTROLLER || c.pad < 0) return -1;
    if (c.kind == CMD_LEFT) turn = TURN_LEFT;
    else if (c.kind == CMD_RIGHT) turn = TURN_RIGHT;
    else return -1;
    // A controller's slot is the one whose source equals its pad index.
    return slot_of(c.pad);
}

bool match::racing(int slot) const { return slot >= 0 && slot < SLOT_COUNT && racing_slot(slot); }

bool match::steerable(int slot) const { return slot >= 0 && slot < SLOT_COUNT && steerable_slot(slot); }

void match::turn(int slot, int direction) {
    // Turns of slots not racing, or made in the count, are ignored.
    if (steerable(slot)) players_[slot]->change_direction(direction);
}

void match::put_out(brelion* game, int slot) {
    if (!game || !game->stage_terrain || !racing(slot)) return;
    crash(game, slot);
}

void match::end_match(brelion* game, int winner) {
    if (!game || (game->status != STATUS_SPLIT_MATCH && game->status != STATUS_SPLIT_OVER)) return;
    // A winner outside 0..3 is recorded as a draw.
    winner_slot_ = winner >= 0 && winner < SLOT_COUNT ? winner : -1;
    game->request_status(STATUS_SPLIT_OVER);
    game->settle_status();
}

uint32_t match::state_checksum(const brelion& game) const {
    // Words go in a fixed order; an empty slot adds only its presence and crash flag.
    uint32_t h = STATE_HASH_START;
    hash_word(h, (uint32_t)count_left_);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const player* p = players_[i];
        hash_word(h, p ? 1u : 0u);
        hash_word(h, (uint32_t)colision_[i]);
        if (!p) continue;
        // Positions are hashed as whole numbers, fractions cut.
        hash_word(h, (uint32_t)(int)p->x);
        hash_word(h, (uint32_t)(int)p->y);
        hash_word(h, (uint32_t)(int)p->z);
        hash_word(h, (uint32_t)p->heading);
        hash_word(h, (uint32_t)p->face);
        // racing or not; a crashed one's explosion ends by each machine's own clock
        hash_word(h, p->state == SHIP_ACTIVE ? 1u : 0u);
    }
    if (game.stage_terrain) game.stage_terrain->hash_trails(h, false);
    return h;
}

replay::record match::recording(const brelion& game) const {
    // A copy, so recording_ stays as it is and this can be called at any time.
    replay::record r = recording_;
    r.ticks = ticks_run_;
    r.checksum = state_checksum(game);
    r.result = winner_slot_;
    return r;
}

int match::colision_for_slot(int slot) const {
    // -1 without a light-cycle, so callers can tell an empty slot from one still racing.
    if (slot < 0 || slot >= SLOT_COUNT || !players_[slot]) return -1;
    return colision_[slot];
}

player* match::player_at_slot(int slot) const {
    if (slot < 0 || slot >= SLOT_COUNT) return nullptr;
    return players_[slot];
}

} // namespace split_screen_match
