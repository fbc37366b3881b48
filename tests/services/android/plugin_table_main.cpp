// Prints the plug-in methods the wrappers call, one "class method signature" line each, for the
// check against the compiled plug-in classes.

#include <cstdio>

#include "services/android/plugin_methods.h"

int main() {
    for (const engine::android::JavaMethod& m : Quoriel::AndroidPlugin::kMethods) {
        std::printf("%.*s %.*s %.*s\n", static_cast<int>(m.className.size()), m.className.data(),
                    static_cast<int>(m.name.size()), m.name.data(),
                    static_cast<int>(m.signature.size()), m.signature.data());
    }
    return 0;
}
