// flossrun_host: plays the game from its shared library as SDL's Android activity does: load the
// library, find its SDL_main and call it with the arguments. It links nothing of the game, so it
// shows that the library holds all of it and exports the entry.
//
// Usage: flossrun_host LIBRARY [ARGUMENTS...]

#include <dlfcn.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: flossrun_host LIBRARY [ARGUMENTS...]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        std::fprintf(stderr, "flossrun_host: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "SDL_main"));
    if (entry == nullptr) {
        std::fprintf(stderr, "flossrun_host: %s has no SDL_main: %s\n", argv[1], dlerror());
        return 1;
    }
    // The library's name stands where the program's would; the game's arguments follow.
    std::vector<char*> args(argv + 1, argv + argc);
    args.push_back(nullptr);
    // Like the activity, it never unloads the library: its static objects live to the exit.
    return entry(static_cast<int>(args.size()) - 1, args.data());
}
