// self_check.h - the scripted self-check that "--test" runs.
#pragma once

class brelion;
class shell_modes;

// The scripted self-check against a freshly constructed game object and the modes beside it.
// Returns 0 when every check passed, 1 after printing the first failure.
int run_self_check(brelion* game, shell_modes& modes);
