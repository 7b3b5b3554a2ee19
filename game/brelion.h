// brelion.h - the game object: state machine, actions, stage loading, rounds, tutorial and scene composition.
#pragma once

#include "game_codes.h"
#include "game_data.h"
#include "game_random.h"
#include "key_bindings.h"
#include "save_data.h"

class camera;
class stage_interface;
class sound_mixer;
class terrain;
class ship;
class player;
class enemy;
class miniature;
class SaveData;
struct custom_stage_source;

constexpr int CATALOGUE_STAGES = 25;
constexpr int MAX_SHIPS = 30;
constexpr int MINIATURE_SLOTS = 26;
constexpr int STAR_COUNT = 50;

// round results
constexpr int ROUND_RUNNING = 0;
constexpr int ROUND_LOST = 1;
constexpr int ROUND_TRAINING_WON = 2;

// play modes
constexpr int PLAY_NAVIGATION = 0;
constexpr int PLAY_COMBAT = 1;

// A save problem stays on screen this long, along the bottom edge.
constexpr int SAVE_NOTICE_MS = 6000;
constexpr float SAVE_NOTICE_Y = 8.0f;
constexpr float SAVE_NOTICE_SCALE = 1.1f;

// view modes
constexpr int VIEW_CHASE = 0;
constexpr int VIEW_OVERVIEW = 1;

// tutorial steps that wait for the player's driving rather than for "next"
constexpr int TUTORIAL_STEP_TURN_LEFT = 5;
constexpr int TUTORIAL_STEP_TURN_RIGHT = 6;
constexpr int TUTORIAL_STEP_MEET_ENEMY = 10;
constexpr int TUTORIAL_STEP_FIGHT = 16;

// menu_move directions
constexpr int MENU_PREVIOUS = 0;
constexpr int MENU_NEXT = 1;
constexpr int MENU_BACK = 2;
constexpr int MENU_ENTER = 3;

// one background star; never moves
struct star {
    int x, y, z;          // x 200..699, y and z -250..249
    int red, green, blue; // 0..254
    int size;             // size step 1..3, drawn as a cube of size * 0.1
};

// Where the overview camera stands to frame a field whose largest cell
// coordinates are `extent`: above and in front of the field's middle.
void overview_view(const int extent[3], float eye[3], float target[3]);

// The tutorial's words for a step: keyboard hints unless the latest input was
// a touch; step 17 tells how the fight ended. Null when the step says nothing.
const char* tutorial_text(int step, int round_result, bool touch);
// The same words naming the one player's own turn keys where the lines name the default ones
// ("<a>", "<d>"); empty when the step says nothing.
std::string tutorial_text(int step, int round_result, bool touch, const key_bindings& keys);
// False for the tutorial steps that end by what the player does on the field
// (a turn, reaching the enemy, the fight) rather than by "next".
bool tutorial_takes_next(int step);

// How the last round began: enough to begin it again exactly as it was. Written by
// change_stage for every stage that is played (the campaign's, the custom stage, training).
struct round_origin {
    unsigned serial = 0;      // counts the rounds begun; a recorder sees a new one by it
    int stage = 0;
    bool fly_in = false;
    bool tutorial = false;    // the tutorial's round
    int difficulty = 0;
    uint32_t random[game_random::SNAPSHOT_WORDS] = {}; // the game's sequence as the stage began to load
};

class brelion {
public:
    // Entered only by settle_status: the tick, the actions, the split-screen modes and the
    // commands ask for a status, and it is entered when the tick, the action or the command
    // that asked ends. Tests and the start-up set it up directly.
    game_status status = STATUS_INTRO;
    game_status requested_status = STATUS_COUNT; // asked for and not yet entered; STATUS_COUNT for none
    game_status next_status = STATUS_INTRO; // entered when the countdown of status 4 runs out
    int play_mode = PLAY_NAVIGATION;
    int actual_stage = STAGE_MENU;    // a stage number 1..26, or a stage_code
    int score = 0;
    int round_result = ROUND_RUNNING;
    int map_cursor = 0;               // browser selection; -1 = random split-screen map
    int glide_cursor = 0;             // the selection the browser camera last set out for
    int glide_speed = 2;              // its glide, in tenths of a unit per tick on each axis
    int user_color = 0;
    int user_difficulty = 0;
    int user_stage = 1;               // highest stage reached; only grows
    bool user_sound = true;
    bool fullscreen = false;
    bool tutorial_active = false;
    int tutorial_step = 0;            // -1 = no tutorial
    int tutorial_timer = 0;
    int tutorial_view_before = VIEW_CHASE; // the view to go back to once the enemy's face is reached
    int countdown = 10;               // status 4 wait; also the credits page timer
    int fly_in_step = 0;
    int outro_step = 0;
    float outro_target[3] = {0, 0, 0};
    bool over_buttons_shown = false;
    float fly_in_target[3] = {0, 0, 0};
    float tick_interval = 0.03f;      // ms between ticks, read by the frame loop
    // made by the constructor and kept until the destructor: never null in between
    camera* scene_camera = nullptr;
    stage_interface* interface = nullptr;
    sound_mixer* mixer = nullptr;
    terrain* stage_terrain = nullptr;
    player* proton = nullptr;
    enemy* eletrons[MAX_SHIPS] = {};  // slots 0..ship_count-2 are in use
    int menu_respawn_timers[2] = {-1, -1};
    miniature* miniatures[MINIATURE_SLOTS] = {};
    custom_stage_slot custom_stage = {};          // the player's own stage, stage 26; absent without one
    custom_stage_source* custom_source = nullptr; // owned; the map file the stage lists follow, null: none
    int ship_count = 1;               // light-cycles on the field, the proton included
    int eletrons_left = 0;            // shown on the HUD; changed by enemy creation and destruction
    int engaged_count = 0;
    int engaged_index = 0;
    int destroyed_count = 0;
    char eletrons_left_text[16] = "00";
    char score_text[16] = "000000";
    star stars[STAR_COUNT] = {};
    bool new_high_score = false;
    bool all_stages_unlocked = false;
    bool paused = false;              // set and cleared by input only
    bool browser_pick = false;        // finishing the stage replays it
    int intro_counter = 0;
    int view_mode = VIEW_CHASE;
    bool touch_last = false;          // the latest input was a touch; written by the shell's dispatch
    int message_age = 0;              // ms of ticks since the message line last changed
    bool message_stays = false;       // the message line holds the loss text, which never fades
    char save_notice[96] = "";        // why progress could not be saved; shown on every screen
    int save_notice_ms = 0;           // ms left of save_notice on screen; run down by ticks
    bool save_failure_told = false;   // the player has heard of the latest failure; a save that works clears it
    int quit_prompt_ms = 0;           // ms left of the main menu's "PRESS ESC AGAIN TO QUIT"; set by the
                                      // shell's first Escape, withdrawn by any other input, run down by ticks
    key_bindings keys;                // the players' keys: read from the save, changed on the controls page
    round_origin last_round;          // how the round now on the field (or the last one) began
    bool replaying = false;           // a replay runs on the game: nothing is saved, no record beaten
    save_file saves;                  // where save_progress writes; the shell hands in start-up's
    game_random random;               // the game's draws: stars, the enemies' kinds, colours, faces and
                                      // turns, the menu battle's respawns; lent to every ship it places

    // load_sounds false leaves the samples to mixer->load_samples(), e.g. after the first frame.
    // The same seed makes the same stars and the same enemies playing alike.
    brelion(int user_color, int user_difficulty, int user_stage, bool user_sound, int user_volume,
            bool fullscreen, bool load_sounds = true, unsigned seed = 1);
    ~brelion();
    brelion(const brelion&) = delete;
    brelion& operator=(const brelion&) = delete;

    // state machine
    // One tick of the game's own screens; the shell runs the split-screen ones beside it.
    // Everything play waits on advances here, so a round plays alike at any frame rate.
    // One tick of the game's own screens; the status it asks for is entered at its end.
    void main_loop();
    void request_status(game_status s);
    // The one writer of status: enters the status asked for last, if any.
    void settle_status();
    // Asks for a status and enters it at once: for the start-up, set-ups outside any tick, and
    // the steps that end on a new screen.
    void enter_status(game_status s);
    // The part of every tick, the split-screen screens' too, that ages what the screens share:
    // the message line, the quit question and save notice, the trail cells; the tick interval
    // back to the menu's, and the travel sound stopped outside a round. Returns the ms the
    // tick stands for: the pace the last tick set.
    int begin_tick();
    game_status run();
    // Loads a stage (a number or a stage_code) and returns the status that shows it.
    game_status change_stage(int stage, bool fly_in);
    game_status start_stage(bool fly_in);
    // Whether a stage number is played (the catalogue's, the custom stage, training) rather than shown.
    static bool played_stage(int stage);
    // A checksum of what decides the rest of a round: status, stage, score and result, the
    // light-cycles' cells, headings, faces and states, and every trail cell of the field.
    // Nothing that only shows (colours, cameras, animations) goes in.
    uint32_t round_checksum() const;
    // The next stage after a result (the same one after a loss or a browsed stage), entered at once.
    game_status next_level();
    void restart();
    void game_intro();
    void delay(game_status status_to_enter, int unused);
    void show_miniatures();
    void wait_option();
    void change_option();
    int stage_count() const;          // 25, or 26 with a custom stage

    // actions: the status an action asks for is entered when it ends
    void execute_action(game_action code);
    void menu_move(int direction);
    int browser_limit() const;
    // The browser selection one step before (direction < 0) or after the cursor.
    int browser_step(int cursor, int direction) const;

    // stage loading and browser
    void load_stage(int stage, bool flag = false);
    void unload_stage();
    void remove_enemies();
    void create_miniatures();
    void load_miniatures();
    void on_miniature_change();
    // Speed of a browser glide from one selection to another, by the camera's distance to go.
    int glide_speed_between(int from, int to) const;
    // Before a stage list is shown: when the followed map file changed since it was read, the
    // custom stage and its miniature are built anew from it (or go). Never while it is played.
    // True when the custom stage changed.
    bool refresh_custom_stage();
    // The map file read at start-up, with what was read from it, is followed from now on, and
    // the stage read from it is the custom stage.
    void follow_custom_stage(const custom_stage_source& source, const custom_stage_slot& stage);
    // The custom stage from now on (absent: none): its miniature is built anew and the browser
    // counts it; a stage of the same name keeps its record.
    void set_custom_stage(const custom_stage_slot& stage);
    // The best score of the browser's selection; kNoBestScore when it has none.
    int browser_record() const;
    bool move_camera(camera* cam, float x, float y, float z, int speed);
    bool move_lookat(camera* cam, float x, float y, float z, int speed);
    void show_stage();
    void show_staff();

    // rounds
    game_status navigate();
    game_status combat();
    void stage_over();
    void level_complete(enemy* last);
    void decrement_score();
    // The tick's clocks, elapsed_ms after the last tick: trails age and free themselves, and
    // bursts, appears and explosions end once their time is up.
    void advance_clocks(int elapsed_ms);
    // One crash for every light-cycle that hits a trail: it explodes where it stands, its trail
    // bursts and stops blocking at once, and `effect` plays. What the crash means is the caller's.
    void crash_ship(ship* s, int effect);
    // The dormant enemy in slot `index`, met by the player on its face, races from now on.
    // from_navigation: the meeting ends navigation, and the field turns to combat (every trail
    // cleared) in the enemy's colour; outside the tutorial the message line says so.
    void engage_enemy(int index, bool from_navigation);
    void load_proton(bool flag = false);
    void autoload_eletrons(int n);
    void load_new_enemy();
    // Puts an enemy on the start cell of a face, dormant and facing along the
    // face, and lends it the game's sequence for its random turns; shared by
    // enemy creation and the menu battle's respawns.
    void place_enemy(enemy* e, int face_index);

    // the message line of the HUD
    void show_message(const char* text, int fade, bool stays = false);
    void age_message(float elapsed_ms);

    // tutorial
    void tutorial();
    // The tutorial's next step; its last one enters stage 1 at once.
    void step_tutorial();
    // A turn during the tutorial: the steps that ask for one go on when it is made.
    void tutorial_turned(int turn);

    // One frame of what is only seen: the ships' appear and explosion shells, the trails' bursts,
    // the skeleton's build, the message line's fade-in and the camera's aim. The shell calls it
    // once a frame, before drawing; nothing the rules decide by changes.
    void animate(unsigned now_ms); // now_ms: SDL_GetTicks time, where the menu's orbit stands
    // The animate step's part for the camera: the menu's orbit at SDL_GetTicks time now_ms
    // or the overview, whichever the frame shows, aimed, and the frame's camera kept apart
    // from its target.
    void aim_camera(unsigned now_ms);
    // The camera the frame shows the game object's scene through, or null (a split-screen
    // match draws through its own light-cycles' cameras).
    camera* frame_camera() const;
    // Whether the frame's screen shows the HUD's message line, whose fade-in steps with it.
    bool frame_shows_message_line() const;

    // drawing; the only methods that touch GL
    void print() const;
    void print_screen() const;
    void print_save_notice() const;
    void print_stage() const;
    void print_stars() const;

    // save glue
    void save_progress();
    // Shows a save problem on every screen for a few seconds.
    void tell_save_problem(const char* text);
    // The stored records go to the miniatures, the stored keys become the game's.
    void apply_save_data(const SaveData& data);

private:
    void run_status();
    void take_action(game_action code);
};
