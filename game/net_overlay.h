// net_overlay.h - the online lines over the split-screen screens: host and join keys, the session's state, remote players.
#pragma once

class brelion;
namespace net_session {
class session;
}
namespace split_screen_menu {
class menu;
}
namespace split_screen_match {
class match;
}

// Over the join screen: the keys that host and join, or the session's state, and its last
// message; over the map screen a host's message; over an online match the players of the
// other machines in their slots' colours. Only reads.
void print_net_overlay(const brelion& game, const net_session::session& online, const split_screen_menu::menu& menu,
                       const split_screen_match::match& match);
