// platform.h - what the game and the map editor both ask of the machine: a display to open a window on, and
// an orderly end when the terminal or session goes away.
#pragma once

// After SDL's video start: false, with SDL's error set, when SDL fell back to its invisible
// offscreen driver without being asked for it (no display could be reached, even after a few
// retries of a DISPLAY that names one). Both programs treat that as a window they cannot make.
bool display_reached();

// A hang-up (the terminal closed, the session ended) ends the program the way SIGTERM does,
// which SDL turns into a quit event: the game saves and exits with 0, the editor closes without
// asking. Called after SDL_Init, which installs SDL's own SIGTERM and SIGINT handlers; a hang-up
// ignored by whoever started the program (nohup) stays ignored.
void catch_hangup();
