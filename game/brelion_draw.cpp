// brelion_draw.cpp - the game object's drawing: the screen of each status, the stage and the stars.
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
// Drawing

void brelion::animate(unsigned now_ms) {
    // Only looks change here; no rule state does. The camera is aimed after the ships are stepped,
    // and the message line's fade-in is stepped only on screens that show it.
    if (stage_terrain) stage_terrain->animate();
    if (proton) proton->animate();
    // Every slot is visited, not just those below ship_count - 1. Empty slots are skipped.
    for (enemy* e : eletrons)
        if (e) e->animate();
    aim_camera(now_ms);
    if (interface && interface->buttons[BUTTON_MESSAGE] && frame_shows_message_line())
        interface->buttons[BUTTON_MESSAGE]->animate();
}

namespace {

// The opening fly-through over the menu, drawn without the field.
bool shows_intro(int stage, int status) {
    // The menu stage's intro and countdown statuses draw the fly-through alone. print_screen
    // checks the same pair.
    return stage == STAGE_MENU && (status == STATUS_INTRO || status == STATUS_COUNTDOWN);
}

// The split-screen match's screens draw the field through the match's own cameras.
bool shows_match(int stage, int status) {
    // Covers the four split-screen statuses, but only while the split stage is loaded.
    return stage == STAGE_SPLIT && (status == STATUS_SPLIT_JOIN || status == STATUS_SPLIT_MAP ||
                                    status == STATUS_SPLIT_MATCH || status == STATUS_SPLIT_OVER);
}

// The up vector is put back to +y each time, so an aim never keeps a tilt from earlier.
void set_camera(camera* cam, const float eye[3], const float target[3]) {
    cam->set_coordinates(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
    cam->up[0] = 0.0f;
    cam->up[1] = 1.0f;
    cam->up[2] = 0.0f;
}

} // namespace

// The order of checks matters. The intro is tested before the menu's general case, and the match
// before any view_mode case. The overview falls back to null when no terrain is loaded, so callers
// must handle a null camera.
camera* brelion::frame_camera() const {
    if (shows_intro(actual_stage, status)) return scene_camera;
    if (shows_match(actual_stage, status)) return nullptr;
    if (actual_stage == STAGE_MENU || actual_stage == STAGE_BROWSER) return scene_camera;
    if (view_mode == VIEW_CHASE) return proton ? proton->chase_camera : nullptr;
    if (view_mode == VIEW_OVERVIEW && stage_terrain) return scene_camera;
    return nullptr;
}

void brelion::aim_camera(unsigned now_ms) {
    camera* cam = frame_camera();
    if (!cam) return;
    // The intro's camera is left wherever the tick put it.
    if (shows_intro(actual_stage, status)) {
        // the fly-through's tick moves the camera
    } else if (actual_stage == STAGE_MENU) {
        // the menu's field turns slowly in front of the camera
        const double t = now_ms * 0.0003;
        const float eye[3] = {static_cast<float>(10 + 24 * std::cos(t)), static_cast<float>(15 + 12 * std::sin(t)),
                              static_cast<float>(18 + 24 * std::sin(t))};
        const float target[3] = {10.0f, 10.0f, 10.0f};
        set_camera(cam, eye, target);
    } else if (actual_stage != STAGE_BROWSER && cam == scene_camera) {
        float eye[3], target[3];
        overview_view(stage_terrain->extent_max, eye, target);
        set_camera(cam, eye, target);
    }
    // Runs on every branch, the intro's too, so whichever camera the frame uses is kept apart from
    // its target.
    cam->keep_apart();
}

bool brelion::frame_shows_message_line() const {
    // the split-screen screens over the browser and the match show their own lines
    if (actual_stage == STAGE_MENU || shows_match(actual_stage, status)) return false;
    // On the browser, the split-screen map screen draws its own line instead of the HUD's.
    return !(actual_stage == STAGE_BROWSER && status == STATUS_SPLIT_MAP);
}

void brelion::print() const {
    // The notice is drawn last so that it lies over whatever the screen drew.
    print_screen();
    print_save_notice();
}

// A failed save is told over whatever screen is up, in red along the bottom edge.
void brelion::print_save_notice() const {
    // Nothing is drawn once the time runs out or when there is no text.
    if (save_notice_ms <= 0 || !save_notice[0]) return;
    begin_2d();
    backed_text line;
    line.add(save_notice, hud_centred_x(save_notice, SAVE_NOTICE_SCALE), SAVE_NOTICE_Y, SAVE_NOTICE_SCALE, 255, 90, 90,
             255);
    line.draw();
    end_2d();
}

// On the menu stage, the intro draws no field. Every other screen draws the field first and its
// HUD over it. Off the menu, the HUD is chosen by stage first (training, browser), then by the
// tutorial status, and the game HUD takes the rest.
void brelion::print_screen() const {
    assert(scene_camera && interface && mixer);
    if (actual_stage == STAGE_MENU) {
        if (status == STATUS_INTRO || status == STATUS_COUNTDOWN) {
            scene_camera->locate();
            interface->print_intro(intro_counter);
            return;
        }
        print_stage();
        if (status == STATUS_CREDITS) {
            interface->print_staff(actual_stage);
        } else {
            interface->print_menu_interface(actual_stage, user_difficulty, user_sound, user_color,
                                            mixer->volume, fullscreen, quit_prompt_ms > 0);
        }
        return;
    }
    print_stage();
    if (actual_stage == STAGE_TRAINING) interface->print_train_interface(actual_stage, paused, status, countdown);
    else if (actual_stage == STAGE_BROWSER) interface->print_solo_interface(actual_stage, browser_record());
    else if (status == STATUS_TUTORIAL) interface->print_tutorial_interface(actual_stage, tutorial_active, tutorial_step,
                                                                                  tutorial_takes_next(tutorial_step));
    else
        interface->print_game_interface(actual_stage, custom_stage, status, round_result, new_high_score, paused,
                                        countdown, browser_pick && round_result != ROUND_LOST);
}

// The distance follows the largest extent, with a floor of 16. For extent {20, 8, 12}: m = 20, d =
// 32, target (10, 4, 6), eye (10, 31.2, 39.6).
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

void brelion::print_stage() const {
    assert(scene_camera);
    // aimed by the animate step: the menu's orbit, the overview, or where the tick left it
    if (const camera* cam = frame_camera()) cam->locate();

    print_stars();

    if (actual_stage == STAGE_BROWSER) {
        int total = stage_count();
        // Bounded by both stage_count and the slot array, so the custom stage's miniature is drawn
        // only when it is counted.
        for (int i = 0; i < total && i < MINIATURE_SLOTS; ++i)
            if (miniatures[i]) miniatures[i]->print();
        // The browser shows the miniatures alone: the field left loaded behind
        // it, with its ships, would stand in the middle of their wall.
        return;
    }

    // Without a proton, face 0 is passed.
    if (stage_terrain) stage_terrain->print(true, proton ? proton->face : 0, false);

    if (proton && actual_stage != STAGE_MENU) {
        proton->print(0, false);
        plane* f = face_at(stage_terrain, proton->face);
        // Guides show on the easy difficulty or in training, only for an active proton, and in the
        // tutorial only from step 3 on.
        bool guides_wanted = user_difficulty == 0 || actual_stage == STAGE_TRAINING;
        bool tutorial_allows = !tutorial_active || tutorial_step > 2;
        if (guides_wanted && proton->state == SHIP_ACTIVE && tutorial_allows && f)
            proton->print_guides(f->orientation, f->axis);
    }

    // Enemies use slots 0 to ship_count - 2, since ship_count counts the proton too.
    for (int i = 0; i < ship_count - 1 && i < MAX_SHIPS; ++i) {
        enemy* e = eletrons[i];
        if (!e) continue;
        plane* f = face_at(stage_terrain, e->face);
        // A moving enemy is drawn as a ship. A dormant one is drawn only in navigation, as a wash
        // over its face.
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
        // The same order, with corner 0 repeated, closes the outline in four segments.
        const int order[5] = {0, 1, 3, 2, 0};
        for (int k = 0; k < 4; ++k) {
            const int* a = c[order[k]];
            const int* b = c[order[k + 1]];
            e->gl->line(a[0], a[1], a[2], b[0], b[1], b[2], e->color);
        }
    }
}

void brelion::print_stars() const {
    assert(scene_camera && scene_camera->gl);
    glPushMatrix();
    glinterface::begin_culling();
    glinterface::begin_cube_batch();
    for (const star& s : stars)
        scene_camera->gl->solid_cube(s.x, s.y, s.z, s.red, s.green, s.blue, 200, s.size * 0.1f);
    glinterface::end_cube_batch();
    glinterface::end_culling();
    glPopMatrix();
}

int brelion::browser_record() const {
    const int i = map_cursor;
    // A cursor of -1 (the random split-screen map), a cursor past the counted stages, or a missing
    // miniature gives kNoBestScore.
    if (i < 0 || i >= stage_count() || i >= MINIATURE_SLOTS || !miniatures[i]) return kNoBestScore;
    return miniatures[i]->best_score;
}
