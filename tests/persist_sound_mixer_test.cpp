// Sound mixer: loops, the turn dip and corner sweep, explosions by distance, requests, and silence
// without a device, a sample file or the user's consent. Runs on SDL's dummy audio driver.
#include "persist_temp_dir.h"
#include "sound_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes a canonical 44-byte-header WAV: mono, 16-bit, 44100 Hz, holding a sine of amplitude 3000
// that advances 0.05 radians a sample (about 351 Hz). The fixture asks for 88200 samples, which is
// two seconds.
void write_tone_wav(const std::string& path, int samples)
{
    std::vector<int16_t> pcm(samples);
    for (int i = 0; i < samples; i++)
        pcm[i] = (int16_t)(3000.0 * std::sin(i * 0.05));
    auto u32 = [](FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [](FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); };
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion inside a void helper returns only from this helper, not from the test that
    // called it.
    ASSERT_NE(f, nullptr);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after its own 8-byte header. That is 4 bytes of "WAVE", 24
    // of fmt chunk and 8 of data header, so 36, plus the sample bytes.
    u32(f, 36 + samples * 2);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The fmt chunk is 16 bytes: format 1 (PCM), one channel, 44100 Hz, 88200 bytes a second
    // (44100 × 2), 2-byte frames, 16 bits.
    u32(f, 16);
    u16(f, 1);
    u16(f, 1);
    u32(f, 44100);
    u32(f, 88200);
    u16(f, 2);
    u16(f, 16);
    std::fwrite("data", 1, 4, f);
    u32(f, samples * 2);
    std::fwrite(pcm.data(), 2, samples, f);
    std::fclose(f);
}

// A WAV file of silence in any PCM format: `bytes` of samples at `rate` Hz.
void write_pcm_wav(const std::string& path, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t bytes)
{
    auto u32 = [](FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [](FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); };
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("RIFF", 1, 4, f);
    u32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(f, 16);
    u16(f, 1);
    u16(f, channels);
    u32(f, rate);
    // Byte rate is rate × frame size. For example, 50 Hz mono 8-bit gives 50 bytes a second.
    u32(f, rate * channels * (bits / 8));
    u16(f, (uint16_t)(channels * (bits / 8)));
    u16(f, bits);
    std::fwrite("data", 1, 4, f);
    u32(f, bytes);
    // 8-bit PCM is unsigned with 128 as its zero level, while 16-bit is signed, so silence differs
    // by width.
    std::vector<uint8_t> silence(bytes, bits == 8 ? 128 : 0);
    std::fwrite(silence.data(), 1, bytes, f);
    std::fclose(f);
}

// A temporary working directory, optionally holding the three sound files.
class SoundDir {
public:
    persist_temp_dir temp;
    explicit SoundDir(bool with_files)
    {
        // Without files the directory stays empty, which lets a test see how the mixer behaves
        // when every sample is missing.
        if (with_files)
            for (const char* name : {MUSIC_FILE_NAME, TRAVEL_FILE_NAME, EXPLOSION_FILE_NAME})
                write_tone_wav(temp.file(name), 88200);
    }
    // The mixer loads its samples from the working directory.
    sound_mixer* make_mixer(bool load_now = true) const
    {
        sound_mixer* m = nullptr;
        // The mixer is built inside the directory so its bare file names resolve there. If the
        // directory cannot be entered, the work never runs and the null result is caught by the
        // callers' ASSERT_NE.
        temp.run_inside([&] { m = new sound_mixer(load_now); });
        return m;
    }
};

// Passing -1 to Mix_Volume only reads the channel's volume, on SDL_mixer's 0..128 scale.
int channel_volume(int channel) { return Mix_Volume(channel, -1); }

class MixerTest : public ::testing::Test {
protected:
    SoundDir sounds{true};
    sound_mixer* mixer = nullptr;

    void SetUp() override
    {
        // The dummy driver is chosen before audio starts, so the tests need no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A skip in SetUp still runs TearDown, which is why TearDown checks SDL_WasInit and can
        // delete a null mixer.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            GTEST_SKIP() << "no SDL audio: " << SDL_GetError();
        // Stereo signed 16-bit at 44100 Hz is the format the mixer's conversion size is measured
        // against.
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            GTEST_SKIP() << "no audio device: " << Mix_GetError();
        }
        // Eight channels, the count explosion_volume scans.
        Mix_AllocateChannels(8);
        mixer = sounds.make_mixer();
        ASSERT_NE(mixer, nullptr);
        ASSERT_NE(mixer->travel_chunk, nullptr);
        ASSERT_NE(mixer->explosion_chunk, nullptr);
        ASSERT_NE(mixer->music_chunk, nullptr);
    }
    void TearDown() override
    {
        delete mixer;
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    // Plays one explosion and returns the volume of the channel it took, or -1.
    int explosion_volume(float distance)
    {
        // Channels already busy are noted first, so the one that starts playing afterwards is the
        // explosion's.
        std::vector<bool> busy(8);
        for (int c = 0; c < 8; c++)
            busy[c] = Mix_Playing(c);
        // The two points differ only in the third coordinate, so their distance is exactly
        // `distance`.
        mixer->play_explosion(1, 2, 3, 1, 2, 3 + distance);
        for (int c = 0; c < 8; c++)
            if (!busy[c] && Mix_Playing(c))
                return channel_volume(c);
        return -1;
    }
};

TEST_F(MixerTest, VolumeIsClampedAndFollowedByTheMusic)
{
    mixer->start_music();
    ASSERT_GE(mixer->music_channel, 0);
    EXPECT_EQ(128, channel_volume(mixer->music_channel));
    const struct {
        int set, stored, channel;
    } cases[] = {{150, 100, 128}, {-5, 0, 0}, {50, 50, 64}, {99, 99, 126}};
    for (const auto& c : cases) {
        mixer->set_volume(c.set);
        EXPECT_EQ(c.stored, mixer->volume) << c.set;
        EXPECT_EQ(c.channel, channel_volume(mixer->music_channel)) << c.set;
    }
    // Starting again while it plays keeps the same channel.
    int channel = mixer->music_channel;
    mixer->start_music();
    EXPECT_EQ(channel, mixer->music_channel);
    mixer->stop_music();
    EXPECT_EQ(-1, mixer->music_channel);
    // Stopping frees the channel as well as forgetting it.
    EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(MixerTest, TravelLoopVolumeAndTurnDip)
{
    mixer->set_volume(50);
    mixer->start_travel();
    ASSERT_GE(mixer->travel_channel, 0);
    // The loop's volume is checked only after update_travel, which applies it.
    mixer->update_travel();
    EXPECT_EQ(64, channel_volume(mixer->travel_channel));

    mixer->set_volume(100);
    mixer->trigger_turn_duck();
    EXPECT_EQ(TRAVEL_SHAPE_TICKS, mixer->duck_ticks);
    std::vector<int> volumes;
    for (int tick = 0; tick < TRAVEL_SHAPE_TICKS + 1; tick++) {
        mixer->update_travel();
        volumes.push_back(channel_volume(mixer->travel_channel));
    }
    // Starts at full loudness, deepest (x0.4) with 9 ticks left, last tick sin(17pi/18), then back.
    EXPECT_EQ(128, volumes[0]);
    // The expected levels fit a factor of 1 − 0.6·sin(πk/18) on the k-th update. At k = 9 this
    // gives 128 × 0.4 = 51.2, read as 51. At k = 17 it gives 128 × (1 − 0.6 × 0.1736) = 114.7,
    // read as 114.
    EXPECT_EQ(51, volumes[9]);
    EXPECT_EQ(114, volumes[17]);
    EXPECT_EQ(128, volumes[18]);
    for (int i = 1; i <= 9; i++)
        EXPECT_LT(volumes[i], volumes[i - 1]) << "tick " << i;
    for (int i = 10; i <= 18; i++)
        EXPECT_GT(volumes[i], volumes[i - 1]) << "tick " << i;
    EXPECT_EQ(0, mixer->duck_ticks);

    // A new turn restarts the dip; stopping the loop forgets it.
    mixer->trigger_turn_duck();
    // Retriggering part-way through a dip resets the count to its full length rather than adding
    // to it.
    mixer->update_travel();
    mixer->trigger_turn_duck();
    EXPECT_EQ(TRAVEL_SHAPE_TICKS, mixer->duck_ticks);
    mixer->stop_travel();
    EXPECT_EQ(-1, mixer->travel_channel);
    // stop_travel also clears the dip, so a later loop starts at full volume.
    EXPECT_EQ(0, mixer->duck_ticks);
}

TEST_F(MixerTest, CornerSweepSwingsToOneSide)
{
    mixer->start_travel();
    ASSERT_GE(mixer->travel_channel, 0);
    const struct {
        int argument, direction;
        int quiet_left_at_depth, quiet_right_at_depth; // levels with 9 ticks left
        int late_left, late_right;                     // levels on the 17th tick, 2 ticks left
    } cases[] = {
        {-3, -1, 255, 0, 255, 167},
        {0, 1, 0, 255, 167, 255},
        {7, 1, 0, 255, 167, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        mixer->trigger_corner_warp(c.argument);
        EXPECT_EQ(c.direction, mixer->warp_direction);
        EXPECT_EQ(TRAVEL_SHAPE_TICKS, mixer->warp_ticks);
        for (int tick = 0; tick < TRAVEL_SHAPE_TICKS; tick++) {
            mixer->update_travel();
            // On the first update 18 ticks remain and sin(0) = 0, so both sides are still 255.
            if (tick == 0) {
                EXPECT_EQ(255, mixer->pan_left);
                EXPECT_EQ(255, mixer->pan_right);
            }
            if (tick == 9) {
                EXPECT_EQ(c.quiet_left_at_depth, mixer->pan_left);
                EXPECT_EQ(c.quiet_right_at_depth, mixer->pan_right);
            }
            // With 2 ticks left, sin(16π/18) = 0.342, so the quiet side is (1 − 0.342) × 255 =
            // 167.8, read as 167.
            if (tick == 16) {
                EXPECT_EQ(c.late_left, mixer->pan_left);
                EXPECT_EQ(c.late_right, mixer->pan_right);
            }
        }
        // After the last tick the panning is centred again.
        EXPECT_EQ(0, mixer->warp_ticks);
        EXPECT_EQ(255, mixer->pan_left);
        EXPECT_EQ(255, mixer->pan_right);
    }
    // Stopping mid-sweep leaves the next loop centred.
    mixer->trigger_corner_warp(1);
    for (int tick = 0; tick < 6; tick++)
        mixer->update_travel();
    ASSERT_LT(mixer->pan_left, 255);
    // Stopping part-way through a sweep must zero warp_ticks and re-centre the panning, otherwise
    // the next loop would start lopsided.
    mixer->stop_travel();
    EXPECT_EQ(0, mixer->warp_ticks);
    EXPECT_EQ(255, mixer->pan_left);
    mixer->start_travel();
    mixer->update_travel();
    EXPECT_EQ(255, mixer->pan_left);
}

TEST(SweepShapeTest, LevelsFollowHalfASine)
{
    int left = 0, right = 0;
    for (int ticks = 18; ticks >= 1; ticks--) {
        travel_sweep_levels(1, ticks, 18, left, right);
        // s is sin((1 − ticks/18)·π): the quiet side reaches 0 when 9 ticks remain and is back
        // near 255 at both ends.
        float s = std::sin((1.0f - ticks / 18.0f) * 3.14159265f);
        EXPECT_EQ(255, right);
        EXPECT_NEAR((1.0f - s) * 255.0f, (float)left, 1.0f) << ticks;
        travel_sweep_levels(-1, ticks, 18, left, right);
        EXPECT_EQ(255, left);
        EXPECT_NEAR((1.0f - s) * 255.0f, (float)right, 1.0f) << ticks;
    }
    // The last tick of a sweep: sin(17pi/18).
    travel_sweep_levels(-1, 1, 18, left, right);
    // With 1 tick left, sin(17π/18) = 0.1736, so the right side is 0.8264 × 255 = 210.7, read as
    // 210.
    EXPECT_EQ(210, right);
    // Zero ticks left, or a total of zero, leaves the panning centred and the dip factor at 1.
    travel_sweep_levels(1, 0, 18, left, right);
    EXPECT_EQ(255, left);
    travel_sweep_levels(1, 5, 0, left, right);
    EXPECT_EQ(255, left);
    EXPECT_FLOAT_EQ(1.0f, travel_dip_factor(0, 18));
    EXPECT_FLOAT_EQ(1.0f, travel_dip_factor(3, 0));
}

TEST_F(MixerTest, TriggersNeedTheTravelLoop)
{
    mixer->trigger_turn_duck();
    mixer->trigger_corner_warp(1);
    // Triggers are ignored while no travel loop plays, so a later loop starts at full volume (128)
    // with no leftover dip.
    EXPECT_EQ(0, mixer->duck_ticks);
    EXPECT_EQ(0, mixer->warp_ticks);
    mixer->start_travel();
    mixer->update_travel();
    EXPECT_EQ(128, channel_volume(mixer->travel_channel));
}

TEST_F(MixerTest, ExplosionsFadeWithDistance)
{
    const struct {
        float distance;
        int volume;
    } cases[] = {{0.0f, 128}, {20.0f, 64}, {30.0f, 32}, {40.0f, 0}, {45.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.volume, explosion_volume(c.distance)) << c.distance;
    // Earlier explosions still hold channels for their two-second tone. Halting them frees
    // channels for the next one.
    Mix_HaltChannel(-1);
    mixer->set_volume(50);
    // Half the mixer volume times half for the distance gives 0.25 × 128 = 32.
    EXPECT_EQ(32, explosion_volume(20.0f));

    // (0,0,0) to (12,16,0) is 20 (four times a 3-4-5 triangle), so the factor is 0.5. A NaN
    // coordinate gives 0, and the same point gives 1.
    EXPECT_FLOAT_EQ(0.5f, mixer->distance_volume(0, 0, 0, 12, 16, 0));
    EXPECT_FLOAT_EQ(0.0f, mixer->distance_volume(0, 0, 0, NAN, 0, 0));
    EXPECT_FLOAT_EQ(1.0f, mixer->distance_volume(5, 5, 5, 5, 5, 5));
}

TEST_F(MixerTest, NothingPlaysWhenDisabled)
{
    mixer->start_music();
    mixer->start_travel();
    mixer->trigger_turn_duck();
    mixer->trigger_corner_warp(1);
    int music = mixer->music_channel, travel = mixer->travel_channel;
    ASSERT_GE(music, 0);
    ASSERT_GE(travel, 0);

    mixer->set_enabled(false);
    EXPECT_EQ(-1, mixer->music_channel);
    EXPECT_EQ(-1, mixer->travel_channel);
    EXPECT_EQ(0, mixer->duck_ticks);
    EXPECT_EQ(0, mixer->warp_ticks);
    EXPECT_FALSE(Mix_Playing(music));
    EXPECT_FALSE(Mix_Playing(travel));

    mixer->start_music();
    mixer->start_travel();
    mixer->update_travel();
    mixer->play_explosion(0, 0, 0, 0, 0, 0);
    // Mix_Playing(-1) counts every playing channel, so 0 means none of the calls while disabled
    // made any sound.
    EXPECT_EQ(0, Mix_Playing(-1));

    // Switching on again starts nothing by itself.
    mixer->set_enabled(true);
    EXPECT_EQ(0, Mix_Playing(-1));
    EXPECT_EQ(-1, mixer->music_channel);
    mixer->start_travel();
    EXPECT_GE(mixer->travel_channel, 0);
}

TEST_F(MixerTest, NoFreeChannelLeavesTheLoopsOff)
{
    // With no channels allocated, every start must come back with −1. Explosions and updates must
    // then do nothing harmful.
    Mix_AllocateChannels(0);
    mixer->start_music();
    mixer->start_travel();
    EXPECT_EQ(-1, mixer->music_channel);
    EXPECT_EQ(-1, mixer->travel_channel);
    mixer->play_explosion(0, 0, 0, 1, 1, 1);
    mixer->update_travel();
    // A later start tries again.
    Mix_AllocateChannels(8);
    mixer->start_travel();
    EXPECT_GE(mixer->travel_channel, 0);
}

// The game reads its samples only after its first frame: until then the
// mixer is silent, and reading again later keeps the samples it has.
TEST_F(MixerTest, SamplesLoadedLaterOnlyOnce)
{
    // With load_now false the mixer holds no samples, and starts stay silent until load_samples
    // runs in the sample directory.
    sound_mixer* later = sounds.make_mixer(false);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(nullptr, later->music_chunk);
    later->start_music();
    EXPECT_EQ(-1, later->music_channel);
    sounds.temp.run_inside([&] { later->load_samples(); });
    ASSERT_NE(nullptr, later->music_chunk);
    Mix_Chunk* music = later->music_chunk;
    sounds.temp.run_inside([&] { later->load_samples(); });
    // A second load keeps the same chunk pointer instead of loading it again.
    EXPECT_EQ(music, later->music_chunk);
    later->start_music();
    EXPECT_GE(later->music_channel, 0);
    delete later;
}

TEST_F(MixerTest, MissingSampleFilesStaySilent)
{
    SoundDir empty(false);
    sound_mixer* bare = empty.make_mixer();
    ASSERT_NE(bare, nullptr);
    // A device is present here, so the silence comes only from the missing files.
    EXPECT_TRUE(bare->has_audio_device());
    EXPECT_EQ(nullptr, bare->music_chunk);
    bare->start_music();
    bare->start_travel();
    bare->update_travel();
    bare->play_explosion(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(-1, bare->music_channel);
    EXPECT_EQ(-1, bare->travel_channel);
    EXPECT_EQ(0, Mix_Playing(-1));
    delete bare;
}

// A valid but tiny-rate music file would become gigabytes once converted for the
// device: it is left unplayed like a missing one, and the other sounds still load.
TEST_F(MixerTest, SoundsThatSwellInPlaybackAreRefused)
{
    SoundDir odd(true);
    // A 1 MiB file at 50 Hz, mono, 8-bit would convert to 1 MiB × 882 × 4, about 3.7 GB. 882 is
    // 44100/50, and 4 is the bytes in a stereo 16-bit frame.
    write_pcm_wav(odd.temp.file(MUSIC_FILE_NAME), 50, 1, 8, 1024 * 1024);
    sound_mixer* m = odd.make_mixer();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(nullptr, m->music_chunk);
    EXPECT_NE(nullptr, m->travel_chunk);
    m->start_music();
    EXPECT_EQ(-1, m->music_channel);
    delete m;

    // a sound at another rate, just under the bound once converted, still plays
    write_pcm_wav(odd.temp.file(MUSIC_FILE_NAME), 22050, 1, 8, 4 * 1024 * 1024);
    m = odd.make_mixer();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(nullptr, m->music_chunk);
    delete m;
}

TEST(ConvertedSoundBytes, FollowRateChannelsAndBits)
{
    struct {
        unsigned long long bytes;
        int rate, channels, bits;
        unsigned long long expected;
    } cases[] = {
        {4 * 44100, 44100, 2, 16, 4 * 44100},             // the device's own format: unchanged
        {44100, 44100, 1, 8, 4 * 44100},                  // 8-bit mono: four times over
        {1024 * 1024, 50, 1, 8, 1024ull * 1024 * 882 * 4}, // 50 Hz: 882 times more frames again
        {3, 44100, 2, 16, 0},                             // less than one frame
        {100, 0, 2, 16, 0},                               // formats that make no sense
        {100, 44100, 0, 16, 0},
        {100, 44100, 2, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(converted_sound_bytes(c.bytes, c.rate, c.channels, c.bits, 44100, 2, 16), c.expected)
            << c.bytes << " bytes at " << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits";
}

TEST(MixerWithoutDeviceTest, EveryOperationIsHarmless)
{
    SoundDir sounds(true);
    sound_mixer* m = sounds.make_mixer();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->has_audio_device());
    EXPECT_EQ(nullptr, m->travel_chunk);
    m->start_music();
    m->start_travel();
    m->trigger_turn_duck();
    m->trigger_corner_warp(-1);
    m->update_travel();
    m->play_explosion(0, 0, 0, 1, 0, 0);
    m->set_volume(40);
    m->set_enabled(false);
    m->set_enabled(true);
    m->stop_travel();
    m->stop_music();
    EXPECT_EQ(-1, m->music_channel);
    EXPECT_EQ(-1, m->travel_channel);
    EXPECT_EQ(40, m->volume);
    delete m;
}

TEST(MixerRequestsTest, EffectRequests)
{
    sound_mixer m;
    // Out-of-range numbers raise effects_requested yet set no slot, as the loop below checks.
    m.play_effect(25);
    m.play_effect(-1);
    EXPECT_TRUE(m.effects_requested);
    for (bool r : m.effect_requests)
        EXPECT_FALSE(r);

    // Only the requested slots are set, each once, regardless of order.
    for (int n : {EFFECT_SHIP_DESTROYED, EFFECT_COUNTDOWN, 15, 19})
        m.play_effect(n);
    for (int n = 0; n < EFFECT_SLOTS; n++)
        EXPECT_EQ(m.effect_requests[n], n == EFFECT_SHIP_DESTROYED || n == EFFECT_COUNTDOWN || n == 15 || n == 19)
            << n;
}

} // namespace
