// menu_battle.cpp - the bots behind the main menu.
#include "menu_battle.h"

namespace menu_battle {

void spawn(brelion* game)
{
    if (!game)
        return;
}

void update(brelion* game)
{
    if (!game)
        return;
}

} // namespace menu_battle
