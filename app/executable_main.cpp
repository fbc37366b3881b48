// flossrun the executable: the game's entry as it is (app/main.cpp).

#include "app/entry.h"

int main(int argc, char** argv) {
    return SDL_main(argc, argv);
}
