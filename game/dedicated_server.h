// dedicated_server.h - `brelion --server`: online matches hosted without a window, OpenGL or sound.
#pragma once

#include <cstdio>

#include "net_packet.h"

class brelion;
class shell_modes;

// The line a server prints for each thing that happens, found by comparing the session
// between frames: machines coming and going, who leads, matches starting and ending.
class server_log {
public:
    explicit server_log(std::FILE* out) : out_(out) {}
    // Once a frame, after the session's poll and the tick.
    void observe(const brelion& game, const shell_modes& modes);

private:
    std::FILE* out_;
    bool in_[net_packet::MAX_MACHINES] = {};
    int leader_ = -1;
    unsigned started_ = 0;
    int over_ = 0;
    bool racing_ = false;

    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Serves online matches on the UDP port (0: the default) until SIGTERM, SIGINT or a hang-up,
// then tells the machines the game ends. Starts SDL's events and timer only, no display and
// no audio device. Returns the process status: 0 after a signal, 1 when the port cannot be
// opened.
int run_server(int port);
