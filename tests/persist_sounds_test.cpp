// The game's own sounds as the build writes them beside the game: loadable, long enough,
// loops without a seam, and an explosion that dies away to silence.
#include "sound_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct pcm {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads a canonical PCM WAV file; false when it is missing or not one.
bool read_wav(const std::string& path, pcm& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &bytes[at], 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &bytes[at], 2); return v; };
    if (bytes.size() < 44 || std::memcmp(&bytes[0], "RIFF", 4) || std::memcmp(&bytes[8], "WAVE", 4))
        return false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = u32(at + 4);
        if (!std::memcmp(&bytes[at], "fmt ", 4) && at + 24 <= bytes.size()) {
            if (u16(at + 8) != 1)
                return false;
            out.channels = u16(at + 10);
            out.rate = (int)u32(at + 12);
            out.bits = u16(at + 22);
        } else if (!std::memcmp(&bytes[at], "data", 4)) {
            size = std::min<size_t>(size, bytes.size() - at - 8);
            out.samples.resize(size / 2);
            std::memcpy(out.samples.data(), &bytes[at + 8], out.samples.size() * 2);
            return out.channels > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

std::string sound_path(const char* name) { return std::string(BRELION_BIN_DIR) + "/" + name; }

// Played as a loop, the frames around the wrap must bend no harder than the sound does
// inside (second differences, so a break in slope shows as well as a jump).
void expect_seamless(const pcm& sound, const char* name)
{
    const size_t frames = sound.frames();
    for (int c = 0; c < sound.channels; c++) {
        auto at = [&](size_t i) { return (int)sound.samples[(i % frames) * sound.channels + c]; };
        auto bend = [&](size_t i) { return std::abs(at(i + 1) - 2 * at(i) + at(i + frames - 1)); };
        std::vector<int> bends;
        for (size_t i = 1; i + 1 < frames; i++)
            bends.push_back(bend(i));
        std::sort(bends.begin(), bends.end());
        int loud = bends[bends.size() * 999 / 1000];
        EXPECT_LE(std::max(bend(frames - 1), bend(0)), loud) << name << " channel " << c;
    }
}

class ShippedSounds : public ::testing::Test {
protected:
    pcm music, travel, explosion;
    void SetUp() override
    {
        if (!read_wav(sound_path(MUSIC_FILE_NAME), music) || !read_wav(sound_path(TRAVEL_FILE_NAME), travel) ||
            !read_wav(sound_path(EXPLOSION_FILE_NAME), explosion))
            GTEST_SKIP() << "the sounds are not built in " << BRELION_BIN_DIR;
    }
};

TEST_F(ShippedSounds, FormatAndLength)
{
    // the device's own format, so the mixer holds each sound once, as made
    for (const pcm* s : {&music, &travel, &explosion}) {
        EXPECT_EQ(44100, s->rate);
        EXPECT_EQ(16, s->bits);
        EXPECT_EQ(2, s->channels);
    }
    EXPECT_GE(music.frames(), 20u * 44100u);
    EXPECT_GE(travel.frames(), 44100u / 2);
    EXPECT_LE(explosion.frames(), 3u * 44100u);
}

TEST_F(ShippedSounds, LoopsHaveNoSeamAndTheExplosionFades)
{
    expect_seamless(music, MUSIC_FILE_NAME);
    expect_seamless(travel, TRAVEL_FILE_NAME);

    // Loud at the start, silent at the end, no click on either side.
    auto peak = [&](size_t from, size_t to) {
        int p = 0;
        for (size_t i = from; i < to; i++)
            p = std::max(p, std::abs((int)explosion.samples[i]));
        return p;
    };
    size_t n = explosion.samples.size();
    EXPECT_GT(peak(0, n / 10), 20000);
    EXPECT_LT(peak(n - n / 20, n), 600);
    EXPECT_LT(std::abs(explosion.samples.front()), 100);
    EXPECT_LT(std::abs(explosion.samples.back()), 100);
}

TEST_F(ShippedSounds, TheMixerLoadsThem)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0)
        GTEST_SKIP() << "no audio device";
    for (const char* name : {MUSIC_FILE_NAME, TRAVEL_FILE_NAME, EXPLOSION_FILE_NAME}) {
        Mix_Chunk* chunk = Mix_LoadWAV(sound_path(name).c_str());
        EXPECT_NE(nullptr, chunk) << name << ": " << Mix_GetError();
        pcm file;
        if (chunk && read_wav(sound_path(name), file)) {
            // nothing converted: the chunk holds the file's samples, byte for byte
            ASSERT_EQ(file.samples.size() * 2, chunk->alen) << name;
            EXPECT_EQ(0, std::memcmp(file.samples.data(), chunk->abuf, chunk->alen)) << name;
        }
        if (chunk)
            Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace
