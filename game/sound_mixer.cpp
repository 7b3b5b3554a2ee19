// sound_mixer.cpp - SDL_mixer playback of the three sampled sounds and the per-tick engine shaping.
#include "sound_mixer.h"

#include <SDL_mixer.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "text_file.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Half a sine over the length of a dip or sweep: 0 on its first tick, 1 halfway.
float shape_at(int ticks_left, int length)
{
    if (length <= 0)
        return 0.0f;
    return std::sin((1.0f - (float)ticks_left / (float)length) * kPi);
}

int pan_level(float level)
{
    if (level < 0.0f)
        return 0;
    if (level > (float)PAN_FULL)
        return PAN_FULL;
    return (int)level;
}

void halt(int& channel)
{
    if (channel >= 0)
        Mix_HaltChannel(channel);
    channel = -1;
}

// What the sound in the stream becomes in the device's format, read from its decoded
// samples; the stream is left at its start. 0 when it is no sound SDL can read.
unsigned long long playback_bytes(SDL_RWops* stream)
{
    SDL_AudioSpec file_format;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(stream, 0, &file_format, &samples, &length))
        return 0;
    SDL_FreeWAV(samples);
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    int device_rate = 0, device_channels = 0;
    Uint16 device_format = 0;
    if (!Mix_QuerySpec(&device_rate, &device_format, &device_channels))
        return 0;
    return converted_sound_bytes(length, file_format.freq, file_format.channels, SDL_AUDIO_BITSIZE(file_format.format),
                                 device_rate, device_channels, SDL_AUDIO_BITSIZE(device_format));
}

// A sound file is opened here and handed to SDL_mixer as a stream, rather than by
// name: a FIFO, a device or a folder under a sound's name would hold the game up or
// never end, so it counts as missing, with one line on stderr, like the game's other files.
// So does a sound that would swell past MAX_SOUND_PLAYBACK_BYTES in playback.
Mix_Chunk* load_sample(const char* name)
{
    const int fd = open_small_regular_file(name, MAX_SOUND_FILE_BYTES);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        std::fclose(file);
        return nullptr;
    }
    const unsigned long long bytes = playback_bytes(stream);
    if (bytes > MAX_SOUND_PLAYBACK_BYTES) {
        std::fprintf(stderr, "Warning: Ignoring %s: it would take %llu MB in playback, more than %llu MB\n", name,
                     bytes >> 20, MAX_SOUND_PLAYBACK_BYTES >> 20);
        SDL_RWclose(stream);
        return nullptr;
    }
    return Mix_LoadWAV_RW(stream, 1);
}

void free_chunk(Mix_Chunk*& chunk)
{
    if (chunk)
        Mix_FreeChunk(chunk);
    chunk = nullptr;
}

} // namespace

unsigned long long converted_sound_bytes(unsigned long long bytes, int rate, int channels, int bits, int device_rate,
                                         int device_channels, int device_bits)
{
    if (rate <= 0 || channels <= 0 || bits < 8 || device_rate <= 0 || device_channels <= 0 || device_bits < 8)
        return 0;
    const unsigned long long frames = bytes / ((unsigned long long)channels * (unsigned long long)(bits / 8));
    // resampling rounds up, and the converter may hold a frame or so more
    const unsigned long long device_frames = (frames * (unsigned long long)device_rate + (unsigned long long)rate - 1) /
                                             (unsigned long long)rate;
    return device_frames * (unsigned long long)device_channels * (unsigned long long)(device_bits / 8);
}

int mixer_volume_from_fraction(float fraction)
{
    int v = (int)(fraction * (float)MIX_MAX_VOLUME);
    if (v < 0)
        return 0;
    return v > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : v;
}

float travel_dip_factor(int ticks_left, int length)
{
    if (ticks_left <= 0)
        return 1.0f;
    return 1.0f - 0.6f * shape_at(ticks_left, length);
}

void travel_sweep_levels(int direction, int ticks_left, int length, int& left, int& right)
{
    left = right = PAN_FULL;
    if (ticks_left <= 0)
        return;
    float p = (float)direction * shape_at(ticks_left, length);
    if (p > 0.0f)
        left = pan_level((1.0f - p) * (float)PAN_FULL);
    else if (p < 0.0f)
        right = pan_level((1.0f + p) * (float)PAN_FULL);
}

sound_mixer::sound_mixer(bool load_now)
{
    if (load_now)
        load_samples();
}

void sound_mixer::load_samples()
{
    if (samples_loaded)
        return;
    samples_loaded = true;
    // Without an open device SDL_mixer would refuse them anyway: the samples stay
    // absent and no file is opened.
    if (!has_audio_device())
        return;
    travel_chunk = load_sample(TRAVEL_FILE_NAME);
    explosion_chunk = load_sample(EXPLOSION_FILE_NAME);
    music_chunk = load_sample(MUSIC_FILE_NAME);
}

sound_mixer::~sound_mixer()
{
    stop_travel();
    stop_music();
    free_chunk(travel_chunk);
    free_chunk(explosion_chunk);
    free_chunk(music_chunk);
}

bool sound_mixer::has_audio_device() const
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

void sound_mixer::set_enabled(bool on)
{
    enabled = on;
    if (on)
        return;
    stop_travel();
    stop_music();
}

void sound_mixer::set_volume(int value)
{
    volume = value < 0 ? 0 : (value > 100 ? 100 : value);
    if (music_channel >= 0 && has_audio_device() && Mix_Playing(music_channel))
        Mix_Volume(music_channel, mixer_volume_from_fraction((float)volume / 100.0f));
}

// Starts a sample looping for ever on a free channel unless it already plays there.
static void start_loop(bool enabled, bool device, Mix_Chunk* chunk, int& channel)
{
    if (!enabled || !device || !chunk)
        return;
    if (channel >= 0 && Mix_Playing(channel))
        return;
    channel = Mix_PlayChannel(-1, chunk, -1);
    if (channel < 0)
        channel = -1;
}

void sound_mixer::start_music()
{
    start_loop(enabled, has_audio_device(), music_chunk, music_channel);
    if (music_channel >= 0)
        Mix_Volume(music_channel, mixer_volume_from_fraction((float)volume / 100.0f));
}

// Halting needs an open device; closing the device already stopped every channel.
void sound_mixer::stop_music()
{
    if (has_audio_device())
        halt(music_channel);
    music_channel = -1;
}

void sound_mixer::start_travel()
{
    start_loop(enabled, has_audio_device(), travel_chunk, travel_channel);
}

void sound_mixer::stop_travel()
{
    if (has_audio_device())
        halt(travel_channel);
    travel_channel = -1;
    warp_ticks = 0;
    duck_ticks = 0;
    // Halting the channel also drops its panning; the next loop starts centred.
    pan_left = pan_right = PAN_FULL;
}

void sound_mixer::update_travel()
{
    if (travel_channel < 0)
        return;
    float v = (float)volume / 100.0f;
    if (duck_ticks > 0) {
        v *= travel_dip_factor(duck_ticks, duck_length);
        duck_ticks--;
    }
    Mix_Volume(travel_channel, mixer_volume_from_fraction(v));

    if (warp_ticks > 0) {
        travel_sweep_levels(warp_direction, warp_ticks, warp_length, pan_left, pan_right);
        Mix_SetPanning(travel_channel, (Uint8)pan_left, (Uint8)pan_right);
        warp_ticks--;
        if (warp_ticks == 0) {
            pan_left = pan_right = PAN_FULL;
            Mix_SetPanning(travel_channel, PAN_FULL, PAN_FULL);
        }
    }
}

void sound_mixer::trigger_corner_warp(int direction)
{
    if (travel_channel < 0)
        return;
    warp_direction = direction < 0 ? -1 : 1;
    warp_ticks = warp_length = TRAVEL_SHAPE_TICKS;
}

void sound_mixer::trigger_turn_duck()
{
    if (travel_channel < 0)
        return;
    duck_ticks = duck_length = TRAVEL_SHAPE_TICKS;
}

float sound_mixer::distance_volume(float x1, float y1, float z1, float x2, float y2, float z2) const
{
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    float f = 1.0f - std::sqrt(dx * dx + dy * dy + dz * dz) / HEARING_DISTANCE;
    // A non-finite position gives no sound rather than a wild volume.
    if (!(f > 0.0f))
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

void sound_mixer::play_explosion(float lx, float ly, float lz, float sx, float sy, float sz)
{
    if (!enabled || !explosion_chunk || !has_audio_device())
        return;
    float f = distance_volume(lx, ly, lz, sx, sy, sz);
    int channel = Mix_PlayChannel(-1, explosion_chunk, 0);
    if (channel >= 0)
        Mix_Volume(channel, mixer_volume_from_fraction(((float)volume / 100.0f) * f));
}

void sound_mixer::play_effect(int n)
{
    effects_requested = true;
    if (n >= 0 && n < EFFECT_SLOTS)
        effect_requests[n] = true;
}
