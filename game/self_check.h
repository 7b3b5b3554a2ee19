// self_check.h - the scripted self-check that "--test" runs.
#pragma once

class brelion;

// The scripted self-check against a freshly constructed game object.
// Returns 0 when every check passed, 1 after printing the first failure.
int run_self_check(brelion* game);
