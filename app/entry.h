#pragma once

// The game's one entry (app/main.cpp): parse the command line, boot, play; the process's exit
// status. It has SDL's name for it, SDL_main, so that the game as a shared library (libmain.so on
// Android) is what SDL's activity loads and calls; the executable's main only forwards to it.
#define FLOSS_ENTRY __attribute__((visibility("default")))

extern "C" FLOSS_ENTRY int SDL_main(int argc, char* argv[]);
