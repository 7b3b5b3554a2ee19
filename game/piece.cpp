// piece.cpp - cell state changes, the ager's tick of a trail, and the drawing of trails and bursts.
#include "piece.h"

#include "glinterface.h"
#include "plane.h"

namespace {

constexpr float kCellHalf = 0.3f;
constexpr float kBurstStartAlpha = static_cast<float>(PIECE_BURST_START_ALPHA);
constexpr float kBurstAlphaStep = static_cast<float>(PIECE_BURST_ALPHA_STEP);
constexpr float kBurstMaxHalf = 0.6f;
constexpr int kEmptyColor[4] = {255, 255, 255, 200};

} // namespace

piece::piece()
    : index(-1), x(0), y(0), z(0), size(kCellHalf),
      color{kEmptyColor[0], kEmptyColor[1], kEmptyColor[2], kEmptyColor[3]},
      gl(new glinterface()), state(PIECE_STATE_EMPTY), taken(false), burst_shown(false), owner(PIECE_NO_OWNER),
      expiring(false), age(0), burst_size(kCellHalf), burst_alpha(kBurstStartAlpha), phase(PIECE_PHASE_IDLE),
      burst_end_ms(0), face(nullptr)
{
}

piece::~piece()
{
    delete gl;
    gl = nullptr;
}

void piece::change_state(const int new_color[4], int new_state)
{
    if (new_color)
        for (int k = 0; k < 4; ++k)
            color[k] = new_color[k];
    taken = true;
    phase = PIECE_PHASE_LAID;
    state = new_state;
    // a cell that does not expire never ages: laying one (every trail cell of
    // a fight) leaves the ager asleep, and set_expiring wakes it later if need be
    if (face && expiring)
        face->may_age = true;
}

void piece::set_expiring(bool on)
{
    expiring = on;
    if (on && taken && face)
        face->may_age = true;
}

void piece::restart()
{
    taken = false;
    owner = PIECE_NO_OWNER;
    burst_size = kCellHalf;
    burst_alpha = kBurstStartAlpha;
    burst_shown = false;
    burst_end_ms = 0;
    size = kCellHalf;
    age = 0;
    state = PIECE_STATE_EMPTY;
    phase = PIECE_PHASE_IDLE;
    for (int k = 0; k < 4; ++k)
        color[k] = kEmptyColor[k];
}

void piece::start_burst(unsigned ends_ms)
{
    owner = PIECE_NO_OWNER;
    phase = PIECE_PHASE_BURSTING;
    taken = false;
    burst_size = kCellHalf;
    burst_alpha = kBurstStartAlpha;
    burst_shown = false;
    burst_end_ms = ends_ms;
}

bool piece::age_tick()
{
    if (age < PIECE_EXPIRY_AGE) {
        age += 1.0;
        return true;
    }
    taken = false;
    age = 0;
    // A burst that was expiring is over too; left in phase 2 it would keep
    // being aged and redrawn as a ghost every few ticks.
    if (phase == PIECE_PHASE_BURSTING)
        phase = PIECE_PHASE_IDLE;
    return false;
}

void piece::animate()
{
    // an expiring trail shows no burst: it is drawn whole until it frees itself
    if (phase != PIECE_PHASE_BURSTING || expiring)
        return;
    // the first frame shows the burst as it begins
    if (!burst_shown) {
        burst_shown = true;
        return;
    }
    if (burst_size < kBurstMaxHalf)
        burst_size += 0.1f;
    burst_alpha = burst_alpha > kBurstAlphaStep ? burst_alpha - kBurstAlphaStep : 0.0f;
}

void piece::print(int, bool opaque) const
{
    if (!gl)
        return;
    if (expiring) {
        // at its age it is no longer shown; the next tick frees it
        if (age < PIECE_EXPIRY_AGE)
            gl->solid_cube(x, y, z, color[0], color[1], color[2], color[3], size);
        return;
    }
    if (phase == PIECE_PHASE_BURSTING) {
        // faded out, it waits for the tick to end it; its depth would hide what is drawn behind it
        if (static_cast<int>(burst_alpha) > 0)
            gl->solid_cube(x, y, z, color[0], color[1], color[2], static_cast<int>(burst_alpha), burst_size);
        return;
    }
    gl->solid_cube(x, y, z, color[0], color[1], color[2], opaque ? 255 : color[3], size);
}
