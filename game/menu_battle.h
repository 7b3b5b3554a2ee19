// menu_battle.h - the two computer light-cycles that fight for ever on the menu field behind the main menu.
#pragma once

class brelion;

namespace menu_battle {

// Bots live in eletrons slots 0 and 1, as ships 1 and 2.
constexpr int BOT_COUNT = 2;
// A stopped bot's timer starts here and counts down to 0, so it returns on the 46th tick.
constexpr int RESPAWN_TICKS = 44;
constexpr int TIMER_IDLE = -1;
// Cells a crashed bot left behind, or an expiring start cell, free themselves at this age.
constexpr double TRAIL_CLEAN_AGE = 6.0;

// Creates the bots once the menu field and the player's ship are in place.
void spawn(brelion* game);
// One battle tick: clean-up of burst cells, moves, crashes and respawns.
void update(brelion* game);

} // namespace menu_battle
