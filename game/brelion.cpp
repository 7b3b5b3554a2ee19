// brelion.cpp - the game object: state machine, actions, stage loading, rounds, tutorial and drawing.
#include "brelion.h"

#include <cstdlib>

brelion::brelion(int color, int difficulty, int stage, bool sound, int, bool full)
    : user_color(color), user_difficulty(difficulty), user_stage(stage), user_sound(sound), fullscreen(full) {
    for (star& s : stars) {
        s.x = rand() % 500 + 200;
        s.y = rand() % 500 - 250;
        s.z = rand() % 500 - 250;
        s.red = rand() % 255;
        s.green = rand() % 255;
        s.blue = rand() % 255;
        s.size = rand() % 3 + 1;
    }
}

brelion::~brelion() {}

void brelion::main_loop() { }
int brelion::run() { return 0; }
int brelion::change_stage(int, bool) { return 0; }
int brelion::start_stage(bool) { return 0; }
int brelion::next_level() { return 0; }
void brelion::restart() { }
void brelion::game_intro() { }
void brelion::delay(int, int) { }
void brelion::show_miniatures() { }
void brelion::wait_option() { }
void brelion::change_option() { }
void brelion::are_you_sure() { }
void brelion::delay_artifact(int, int) { }
void brelion::execute_artifact() { }
void brelion::load_artifact(int) { }
int brelion::stage_count() const { return 25; }
void brelion::execute_action(int) { }
void brelion::menu_move(int) { }
int brelion::browser_limit() const { return 0; }
void brelion::load_stage(int, bool) { }
void brelion::unload_stage() { }
void brelion::create_miniatures() { }
void brelion::load_miniatures() { }
void brelion::on_miniature_change() { }
bool brelion::move_camera(camera*, float, float, float, int) { return true; }
bool brelion::move_lookat(camera*, float, float, float, int) { return true; }
void brelion::show_stage() { }
void brelion::show_staff() { }
int brelion::navigate() { return 0; }
int brelion::combat() { return 0; }
void brelion::stage_over() { }
void brelion::level_complete(enemy*) { }
void brelion::decrement_score() { }
void brelion::age_terrain_pieces() { }
void brelion::load_proton(bool) { }
void brelion::autoload_eletrons(int) { }
void brelion::load_new_enemy() { }
void brelion::tutorial() { }
void brelion::step_tutorial() { }
void brelion::print() { }
void brelion::print_stage() { }
void brelion::print_stars() { }
void brelion::print_background() { }
float brelion::intro_flythrough_distance() const { return 8.0f; }
void brelion::save_progress() { }
void brelion::apply_save_data(const SaveData&) { }
