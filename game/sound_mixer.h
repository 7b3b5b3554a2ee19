// sound_mixer.h - the game's audio: music and engine loops, the turn dip, the corner sweep and explosions.
#pragma once

struct Mix_Chunk;

constexpr const char* MUSIC_FILE_NAME = "music.wav";
constexpr const char* TRAVEL_FILE_NAME = "travel.wav";
constexpr const char* EXPLOSION_FILE_NAME = "explosion.wav";
// A sound file larger than this is not one of ours and is left unread.
constexpr unsigned long MAX_SOUND_FILE_BYTES = 32ul * 1024 * 1024;
// What a sound may become once converted to the device's format: a small file of a
// low rate and few bits can grow hundreds of times over. Ours stay near their file size.
constexpr unsigned long long MAX_SOUND_PLAYBACK_BYTES = 64ull * 1024 * 1024;

// Bytes that `bytes` of decoded samples (rate in Hz, channels, bits per sample) take once
// converted to the device's rate, channels and bits; 0 for a format that makes no sense.
unsigned long long converted_sound_bytes(unsigned long long bytes, int rate, int channels, int bits, int device_rate,
                                         int device_channels, int device_bits);

// Effect request numbers the game raises; no sample is bound to them.
constexpr int EFFECT_MENU_MOVE = 2;       // the menu cursor moved
constexpr int EFFECT_STAGE_CHANGE = 3;    // a stage change with the fly-in began
constexpr int EFFECT_SHIP_DESTROYED = 4;  // an enemy or a menu bot crashed
constexpr int EFFECT_COMBAT_BEGIN = 5;    // an enemy was engaged
constexpr int EFFECT_PLAYER_CRASH = 6;    // the player crashed; the loss screen appeared
constexpr int EFFECT_CORNER = 7;          // the player crossed a bent edge
constexpr int EFFECT_STAGE_CLEAR = 8;     // stage cleared
constexpr int EFFECT_NEW_HIGH_SCORE = 9;  // stage cleared with a new record (8 + 1)
constexpr int EFFECT_COUNTDOWN = 11;      // the countdown before a round began

constexpr int EFFECT_SLOTS = 20;
// Ticks a turn dip or a corner sweep lasts.
constexpr int TRAVEL_SHAPE_TICKS = 18;
// Explosions this far from the listener or farther are silent.
constexpr float HEARING_DISTANCE = 40.0f;
// Panning level of a side at full loudness.
constexpr int PAN_FULL = 255;

class sound_mixer {
public:
    bool effects_requested = false;            // set by any play_effect
    bool effect_requests[EFFECT_SLOTS] = {};   // one per effect number
    Mix_Chunk* travel_chunk = nullptr;         // owned engine loop; null when the file could not be loaded
    Mix_Chunk* explosion_chunk = nullptr;      // owned
    Mix_Chunk* music_chunk = nullptr;          // owned
    int travel_channel = -1;                   // mixer channel of the engine loop, -1 when not playing
    int music_channel = -1;                    // mixer channel of the music loop, -1 when not playing
    bool enabled = true;                       // sound switched on by the user
    int volume = 100;                          // master volume 0..100
    int warp_ticks = 0;                        // ticks left of the stereo sweep
    int warp_length = 0;                       // length of the sweep in ticks
    int warp_direction = 0;                    // -1 or +1: the side the sound swings to
    int duck_ticks = 0;                        // ticks left of the loudness dip
    int duck_length = 0;                       // length of the dip in ticks
    int pan_left = PAN_FULL;                   // last panning given to the engine loop
    int pan_right = PAN_FULL;
    bool samples_loaded = false;               // load_samples() has run

    // Loads the three samples from the working directory unless told to wait
    // for load_samples(); they stay absent without an open device.
    explicit sound_mixer(bool load_now = true);
    ~sound_mixer();
    sound_mixer(const sound_mixer&) = delete;
    sound_mixer& operator=(const sound_mixer&) = delete;

    // Loads the samples the first time it is called; later calls do nothing.
    void load_samples();
    bool has_audio_device() const;
    void set_enabled(bool on);
    void set_volume(int value);
    void start_music();
    void stop_music();
    void start_travel();
    void stop_travel();
    // One game tick of the engine loop's loudness and panning.
    void update_travel();
    void trigger_corner_warp(int direction);
    void trigger_turn_duck();
    float distance_volume(float x1, float y1, float z1, float x2, float y2, float z2) const;
    void play_explosion(float lx, float ly, float lz, float sx, float sy, float sz);
    void play_effect(int n);
};

// SDL_mixer's 0..128 scale for a loudness fraction 0..1 (whole part, clamped).
int mixer_volume_from_fraction(float fraction);
// Loudness factor of the engine loop during a dip with ticks_left of length remaining.
float travel_dip_factor(int ticks_left, int length);
// Left and right panning levels of a sweep towards direction (-1 or +1) with ticks_left of length remaining.
void travel_sweep_levels(int direction, int ticks_left, int length, int& left, int& right);
