// brelion_stages.cpp - the game object's stage loading, miniatures and the stage browser.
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

// ---------------------------------------------------------------------------
// Stage loading and the browser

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
    show_message(catalogue_stage_name(custom_stage, slot), -1);
}

// The HUD's enemy counter: the text and the button that shows it always follow eletrons_left.
// Every write to the message line goes through here, so that the line's age
// and whether it may fade away always belong to the text it shows. A text
// shown at once is shown fully, even after an earlier text faded out.
void brelion::show_message(const char* text, int fade, bool stays) {
    show_text(interface, BUTTON_MESSAGE, text, fade);
    if (fade <= 0) {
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
    assert(interface && interface->buttons[BUTTON_MESSAGE]);
    button* b = interface->buttons[BUTTON_MESSAGE];
    if (message_stays || tutorial_active || message_age <= MESSAGE_HOLD_MS) return;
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
    remove_enemies();
}

// Every enemy goes; the HUD must not go on counting the enemies that just went away.
void brelion::remove_enemies() {
    for (enemy*& e : eletrons) {
        delete e;
        e = nullptr;
    }
    ship_count = 1;
    eletrons_left = 0;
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
            m = new miniature(custom_stage.cubes, custom_stage.count, 0, CUSTOM_MINIATURE_Y, 0,
                              custom_stage.name);
            frame_custom_preview(m);
        }
        miniatures[i] = m;
    }
}

bool brelion::refresh_custom_stage() {
    if (!custom_source) return false;
    // the custom stage in play keeps what it was started with; the next look takes the change
    if (actual_stage == STAGE_CUSTOM) return false;
    custom_stage_slot read = {};
    if (!reload_custom_stage(custom_source, read)) return false;
    set_custom_stage(read);
    return true;
}

void brelion::set_custom_stage(const custom_stage_slot& stage) {
    const bool had = custom_stage.present && miniatures[kCustomStageIndex];
    const std::string old_name = custom_stage.name;
    const int old_record = had ? miniatures[kCustomStageIndex]->best_score : kNoBestScore;
    custom_stage = stage;
    delete miniatures[kCustomStageIndex];
    miniatures[kCustomStageIndex] = nullptr;
    create_miniatures();
    // the record belongs to the name: saved again under it the stage keeps it, renamed it starts afresh
    miniature* m = miniatures[kCustomStageIndex];
    if (m && had && old_name == custom_stage.name) m->best_score = old_record;
    assert(interface);
    interface->stage_total = stage_count();
}

void brelion::follow_custom_stage(const custom_stage_source& source, const custom_stage_slot& stage) {
    delete custom_source;
    custom_source = new custom_stage_source(source);
    set_custom_stage(stage);
}

void brelion::load_miniatures() {
    create_miniatures();
    map_cursor = 0;
    glide_cursor = 0;
    glide_speed = BROWSER_GLIDE_SPEED;
    miniature* m = miniatures[0];
    assert(scene_camera);
    if (m) {
        scene_camera->update_pos(m->view_eye[0], m->view_eye[1], m->view_eye[2], m->view_target[0],
                                 m->view_target[1], m->view_target[2]);
        m->color[3] = 255;
    }
    show_message(catalogue_stage_name(custom_stage, 0), -1);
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
    show_message(catalogue_stage_name(custom_stage, i), -1);
}

int brelion::glide_speed_between(int from, int to) const {
    if (from != kCustomStageIndex && to != kCustomStageIndex) return BROWSER_GLIDE_SPEED;
    const miniature* m = to >= 0 && to < MINIATURE_SLOTS ? miniatures[to] : nullptr;
    assert(scene_camera);
    if (!m) return BROWSER_GLIDE_SPEED;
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
        request_status(STATUS_PLAYING);
        return;
    }
    camera* cam = proton->chase_camera;
    if (!cam) {
        proton->state = SHIP_ACTIVE;
        request_status(STATUS_PLAYING);
        return;
    }
    // held in its appear through the fly-in: the clock's end of it is taken back each tick,
    // until the appear proper begins at the fly-in's end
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
    proton->begin_appear(APPEAR_SIZE, APPEAR_ALPHA);
    if (stage_terrain) stage_terrain->change_color(100, 100, 100, 255);
    play(mixer, EFFECT_COUNTDOWN);
    show_message(tutorial_active ? "welcome to brelion's tutorial" : "navigation mode", 255);
    request_status(STATUS_COUNTDOWN);
}

void brelion::show_staff() {
    tick_interval = TICK_MENU;
    countdown += 1;
    if (countdown <= CREDITS_PAGE_TICKS) return;
    countdown = 0;
    assert(interface);
    interface->credits_page = (interface->credits_page + 1) % CREDIT_PAGES;
    int page = interface->credits_page;
    if (page < 0) page = 0;
    show_text(interface, BUTTON_CREDIT_ROLE, interface->credit_lines[page], 200);
    show_text(interface, BUTTON_CREDIT_NAME, interface->credit_lines[page + CREDIT_PAGES], 200);
}
