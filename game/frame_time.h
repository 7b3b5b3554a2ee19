// frame_time.h - how long an animation drawn frame by frame lasts, in milliseconds of ticks.
#pragma once

// The appear, the explosion and a trail's burst are pictures that step once a frame; their
// lengths were made for 60 frames a second. The tick ends each one after that long, so that
// play goes on at the same tick whatever the frame rate.
constexpr int ANIMATION_FRAMES_PER_SECOND = 60;

// Milliseconds that `frames` frames at 60 a second take, rounded up to a whole millisecond.
constexpr int animation_frames_ms(int frames) {
    return (frames * 1000 + ANIMATION_FRAMES_PER_SECOND - 1) / ANIMATION_FRAMES_PER_SECOND;
}
