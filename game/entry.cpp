// entry.cpp - process entry point of the game; everything else lives in the core library.
#include <SDL.h>  // on platforms that need it, SDL_main.h renames main for SDL's start-up glue

#include "main.h"

int main(int argc, char** argv)
{
    return game_main(argc, argv);
}
