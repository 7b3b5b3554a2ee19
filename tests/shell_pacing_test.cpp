// Tick pacing and frame pacing of the game's shell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main.h"

namespace {

// One row of the pace_tick table: its inputs, the decision expected, and a label printed when the
// row fails.
struct tick_case {
    const char* what;
    bool has_game;
    float interval;
    bool paused;
    unsigned int last_tick;
    unsigned int now;
    int expected;
};

TEST(ShellPaceTick, DecisionsAndReferenceTime)
{
    // The rows show a tick runs once now - last reaches the interval, and intervals under 10 ms
    // count as 10 ms, including zero, negative and NaN values. Paused and due gives TICK_HOLD, and
    // with no game the cadence is 50 ms and also gives TICK_HOLD. Wrap-around works through
    // unsigned subtraction: from 0xFFFFFFF0 to 20 is 16 + 20 = 36 ms, which is due at 30, while to
    // 5 is only 21 ms.
    const tick_case cases[] = {
        {"one millisecond early", true, 30.0f, false, 1000, 1029, TICK_WAIT},
        {"exactly due", true, 30.0f, false, 1000, 1030, TICK_RUN},
        {"hard difficulty", true, 55.0f, false, 1000, 1055, TICK_RUN},
        {"long overdue still ticks once", true, 75.0f, false, 1000, 9000, TICK_RUN},
        {"tiny interval waits for the floor", true, 0.03f, false, 1000, 1009, TICK_WAIT},
        {"tiny interval ticks at the floor", true, 0.03f, false, 1000, 1010, TICK_RUN},
        {"zero interval", true, 0.0f, false, 1000, 1005, TICK_WAIT},
        {"negative interval", true, -40.0f, false, 1000, 1010, TICK_RUN},
        {"NaN interval counts as the floor", true, NAN, false, 1000, 1009, TICK_WAIT},
        {"NaN interval due at the floor", true, NAN, false, 1000, 1010, TICK_RUN},
        {"paused and due holds", true, 30.0f, true, 1000, 1030, TICK_HOLD},
        {"paused and early waits", true, 30.0f, true, 1000, 1020, TICK_WAIT},
        {"no game before 50 ms", false, 0.0f, false, 1000, 1049, TICK_WAIT},
        {"no game at 50 ms", false, 0.0f, false, 1000, 1050, TICK_HOLD},
        {"counter wrap-around", true, 30.0f, false, 0xFFFFFFF0u, 20, TICK_RUN},
        {"counter wrap-around early", true, 30.0f, false, 0xFFFFFFF0u, 5, TICK_WAIT},
    };
    for (const tick_case& c : cases) {
        unsigned int last = c.last_tick;
        int got = pace_tick(c.has_game, c.interval, c.paused, c.now, &last);
        EXPECT_EQ(got, c.expected) << c.what;
        // The reference time stays put on TICK_WAIT and moves to now on both TICK_RUN and
        // TICK_HOLD.
        EXPECT_EQ(last, c.expected == TICK_WAIT ? c.last_tick : c.now) << c.what;
    }
    // A null reference pointer gives TICK_WAIT.
    EXPECT_EQ(pace_tick(true, 30.0f, false, 5000, nullptr), TICK_WAIT);
}

// Frames at the given times; returns the times at which a tick ran.
std::vector<unsigned int> ticks_over(const std::vector<unsigned int>& frames, float interval, bool paused)
{
    // The reference starts at the first frame's time, so that first frame is never due on its own.
    std::vector<unsigned int> ticks;
    unsigned int last = frames.empty() ? 0 : frames.front();
    for (unsigned int now : frames)
        if (pace_tick(true, interval, paused, now, &last) == TICK_RUN)
            ticks.push_back(now);
    return ticks;
}

TEST(ShellPaceTick, FrameSequences)
{
    // 1 ms frames with a tiny interval: one tick every 10 ms, never more.
    std::vector<unsigned int> fast;
    for (unsigned int t = 0; t <= 100; t++)
        fast.push_back(t);
    // Even with 1 ms frames the 10 ms floor allows exactly one tick per 10 ms, at 10, 20, ... 100.
    EXPECT_EQ(ticks_over(fast, 0.03f, false), (std::vector<unsigned int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

    // A stall of 400 ms gives one tick, and the next comes a full interval later.
    std::vector<unsigned int> stall = {0, 16, 32, 432, 448, 464, 480, 496, 512};
    // Trace: 32 is due (32 >= 30). The stall frame at 432 ticks once and becomes the reference, so
    // 448 waits (16 ms), 464 runs (32 ms), 480 waits, 496 runs and 512 waits.
    EXPECT_EQ(ticks_over(stall, 30.0f, false), (std::vector<unsigned int>{32, 432, 464, 496}));

    // Paused: no tick at all, but the reference keeps moving, so resuming
    // does not tick at once for the paused time.
    unsigned int last = 0;
    // Each TICK_HOLD moves the reference. With 16 ms steps the holds fall every 32 ms, ending at
    // 992, so at 1000 only 8 ms have passed and the resumed call waits.
    for (unsigned int t = 0; t <= 1000; t += 16)
        EXPECT_NE(pace_tick(true, 30.0f, true, t, &last), TICK_RUN);
    EXPECT_EQ(pace_tick(true, 30.0f, false, 1000, &last), TICK_WAIT);
}

TEST(ShellUnwatchedWait, OnlineSessionsWakeForTheNetworkAndTheMatch)
{
    // One row of the unwatched_wait_ms table, where -1 means waiting until the next event.
    struct wait_case {
        const char* what;
        bool online;
        bool racing;
        float interval;
        unsigned int last_tick;
        unsigned int now;
        int expected;
    };
    // The rows show that offline play always waits for an event. Online play that is not racing
    // wakes every 200 ms. Racing waits for the rest of the interval: 75 - 10 = 65 ms. That wait is
    // 0 when the tick is overdue and capped at 200, and NaN counts as the 10 ms floor (10 - 4 =
    // 6). Across the wrap, 16 + 20 = 36 ms have passed, so 75 - 36 = 39 remain.
    const wait_case cases[] = {
        {"alone: until the next event", false, false, 75.0f, 1000, 1010, -1},
        {"alone with a match on screen", false, true, 75.0f, 1000, 1010, -1},
        {"online, not racing: a beat", true, false, 75.0f, 1000, 1010, 200},
        {"racing: until the tick is due", true, true, 75.0f, 1000, 1010, 65},
        {"racing on hard", true, true, 55.0f, 1000, 1000, 55},
        {"racing, tick overdue", true, true, 75.0f, 1000, 1300, 0},
        {"racing, a tick longer than a beat", true, true, 1000.0f, 1000, 1010, 200},
        {"racing, NaN interval counts as the floor", true, true, NAN, 1000, 1004, 6},
        {"racing across the counter's wrap", true, true, 75.0f, 0xFFFFFFF0u, 20, 39},
    };
    for (const wait_case& c : cases)
        EXPECT_EQ(unwatched_wait_ms(c.online, c.racing, c.interval, c.now, c.last_tick), c.expected) << c.what;
}

// Runs a loop whose frames take work_ms each and sleep as the pacer says;
// returns the number of frames started within duration_ms.
int paced_frames(frame_pacer& pacer, double work_ms, double duration_ms)
{
    // A simulated millisecond clock: each frame adds its work time and then whatever wait the
    // pacer asks for.
    double now = 0.0;
    int frames = 0;
    while (now < duration_ms) {
        frames++;
        now += work_ms;
        now += pacer.wait_ms(now);
    }
    return frames;
}

TEST(ShellFramePacer, HoldsTheDisplayRateWithoutVsync)
{
    struct {
        int refresh_hz;
        double work_ms;
        int expected_frames_per_second;
    } cases[] = {
        {60, 0.5, 60}, {60, 10.0, 60}, {0, 2.0, 60}, {-1, 2.0, 60}, {144, 1.0, 144}, {30, 5.0, 30},
    };
    for (const auto& c : cases) {
        frame_pacer pacer;
        // Passing false for the second argument means the swaps do not wait for the display, so
        // the pacer must be active from the start.
        pacer.start(c.refresh_hz, false);
        EXPECT_TRUE(pacer.active);
        int frames = paced_frames(pacer, c.work_ms, 1000.0);
        // A tolerance of one frame covers a frame that starts right at the 1000 ms boundary.
        EXPECT_NEAR(frames, c.expected_frames_per_second, 1) << c.refresh_hz << " Hz, " << c.work_ms << " ms of work";
    }
}

TEST(ShellFramePacer, SlowFramesAreNeverDelayedFurther)
{
    frame_pacer pacer;
    pacer.start(60, false);
    double now = 0.0;
    for (int i = 0; i < 20; i++) {
        // 25 ms is longer than the 16.67 ms of a 60 Hz frame, so the pacer must ask for no wait at
        // all.
        now += 25.0;  // slower than the display
        EXPECT_EQ(pacer.wait_ms(now), 0.0) << "frame " << i;
    }
}

TEST(ShellFramePacer, StallRestartsInsteadOfRacing)
{
    frame_pacer pacer;
    pacer.start(60, false);
    double now = 0.0;
    // Ten frames of 1 ms work, each padded out by the pacer to the 60 Hz frame length.
    for (int i = 0; i < 10; i++)
        now += 1.0 + pacer.wait_ms(now + 1.0);
    now += 200.0;  // a long hitch
    // A 200 ms hitch gives no wait, and the schedule starts again from this frame.
    EXPECT_EQ(pacer.wait_ms(now), 0.0);
    // afterwards the frames are paced again at once, not rushed to make up time
    double wait = pacer.wait_ms(now + 1.0);
    // The next frame, 1 ms later, waits 1000/60 - 1, about 15.667 ms. That shows the pacer counts
    // from the hitch instead of from the deadlines it missed.
    EXPECT_NEAR(wait, 1000.0 / 60 - 1.0, 1e-9);
}

TEST(ShellFramePacer, VsyncIsTrustedOnlyWhenSwapsWait)
{
    frame_pacer waiting;
    // Vsync granted: the pacer starts inactive and trusts the swaps.
    waiting.start(60, true);
    EXPECT_FALSE(waiting.active);
    // Frames that already take a full 16.67 ms refresh look like waiting swaps, so 2000 ms gives
    // about 120 frames and the pacer stays inactive.
    EXPECT_NEAR(paced_frames(waiting, 1000.0 / 60, 2000.0), 120, 1);
    EXPECT_FALSE(waiting.active) << "swaps that wait for the display need no pacing";

    frame_pacer granted_but_fast;
    granted_but_fast.start(60, true);
    // 0.2 ms frames show that the swaps return at once, which turns the pacer on; a second run at
    // the same speed is then held to 60 frames.
    paced_frames(granted_but_fast, 0.2, 1000.0);
    EXPECT_TRUE(granted_but_fast.active) << "swaps that return at once must be paced";
    EXPECT_NEAR(paced_frames(granted_but_fast, 0.2, 1000.0), 60, 1);
}

} // namespace
