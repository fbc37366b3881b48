// Every #include of the tree against the table of layers: a folder includes only its own files
// and the folders its row allows, and backend libraries appear only in engine backend files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One row per folder (or file-name prefix): what its files may include besides their own folder.
// The most specific row that matches a path applies; a path no row matches is not checked.
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> may;
    // Backend libraries its files may include (besides the engine's backend files and the top).
    std::vector<std::string_view> backends = {};
};

// Whole layers from the bottom up: engine modules (among themselves as their folder notes say),
// the entity base, the application frame, the rest of the framework (managers, settings, pools),
// services and the web API at one level, the game, the boot. The executable, tools, tests,
// benchmarks and fuzzers stand on top and may include anything.
const std::vector<Layer>& Table() {
    static const std::vector<Layer> table = {
        {"engine/core/", {}},
        {"engine/input/", {}},
        {"engine/assets/", {"engine/core/"}},
        {"engine/tween/", {"engine/core/", "engine/app/"}},
        {"engine/app/", {"engine/core/", "engine/input/"}},
        // The window backend installs the GL renderer.
        {"engine/app/sdl_", {"engine/app/", "engine/core/", "engine/input/", "engine/render/"}},
        {"engine/anim/", {"engine/core/", "engine/app/"}},
        {"engine/audio/", {"engine/core/", "engine/assets/", "engine/app/"}},
        {"engine/particles/", {"engine/core/", "engine/render/"}},
        {"engine/physics/", {"engine/core/", "engine/app/"}},
        {"engine/prefs/", {"engine/core/", "engine/app/"}},
        {"engine/render/", {"engine/core/", "engine/assets/", "engine/app/"}},
        {"engine/ui/", {"engine/core/", "engine/input/", "engine/app/", "engine/render/"}},
        {"engine/net/", {"engine/core/", "engine/app/"}},
        {"engine/android/", {"engine/core/", "engine/app/"}},
        // A module without a row of its own: the core and the loop.
        {"engine/", {"engine/core/", "engine/app/"}},
        // The entity base, the application frame, the rest of the framework; services and the
        // web API side by side, neither including the other; the game over both. Each folder
        // builds a library linking only the rows it names, so the build refuses what this refuses.
        {"entities/", {"engine/"}},
        {"appframe/", {"engine/", "entities/"}},
        {"framework/", {"engine/", "entities/", "appframe/"}},
        {"services/", {"engine/", "entities/", "appframe/", "framework/"}},
        {"api/", {"engine/", "entities/", "appframe/", "framework/"}},
        {"game/", {"engine/", "entities/", "appframe/", "framework/", "services/", "api/"}},
        // The boot every program shares stands on the game; the executable on top of it.
        {"app/boot/",
         {"engine/", "entities/", "appframe/", "framework/", "services/", "api/", "game/"}},
        // The developer overlay stands on the game and draws with Dear ImGui into the window.
        {"app/overlay/",
         {"engine/", "entities/", "appframe/", "framework/", "services/", "api/", "game/"},
         {"SDL", "epoxy/", "imgui"}},
        {"app/", {""}},
        {"tools/", {""}},
        {"tests/", {""}},
        {"bench/", {""}},
        {"fuzz/", {""}},
    };
    return table;
}

// Backend libraries by the start of their include name.
const std::vector<std::string_view> backendLibraries = {"SDL",
                                                        "epoxy/",
                                                        "GL/",
                                                        "GLES",
                                                        "EGL/",
                                                        "btBullet",
                                                        "BulletCollision/",
                                                        "BulletDynamics/",
                                                        "LinearMath/",
                                                        "curl/",
                                                        "jni.h",
                                                        "android/",
                                                        "imgui"};
// Engine headers that may wrap a backend library, by the start of their file name; the sources
// of an engine module may include its backend libraries anywhere.
const std::vector<std::string_view> backendHeaders = {"bullet_", "gl_", "sdl_", "curl_", "jni_"};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsHeader(std::string_view path) {
    const fs::path p{std::string(path)};
    return p.extension() == ".h" || p.extension() == ".hpp" || p.extension() == ".inl";
}

const Layer* LayerOf(std::string_view path) {
    const Layer* best = nullptr;
    for (const Layer& layer : Table()) {
        if (StartsWith(path, layer.folder) &&
            (best == nullptr || layer.folder.size() > best->folder.size())) {
            best = &layer;
        }
    }
    return best;
}

// The folder whose files `from` may always include: its row's folder up to the last slash, and
// for an engine module without a row, that module.
std::string OwnFolder(std::string_view from, const Layer& layer) {
    if (layer.folder == "engine/") {
        const size_t slash = from.find('/', layer.folder.size());
        return std::string(from.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    }
    return std::string(layer.folder.substr(0, layer.folder.rfind('/') + 1));
}

// Whether `from` (a path under the root) may include the project file `to`.
bool MayInclude(std::string_view from, std::string_view to) {
    const Layer* layer = LayerOf(from);
    if (layer == nullptr || StartsWith(to, OwnFolder(from, *layer))) {
        return true;
    }
    return std::any_of(layer->may.begin(), layer->may.end(),
                       [&](std::string_view prefix) { return StartsWith(to, prefix); });
}

// Whether `from` may include the system header `name`.
bool MayIncludeSystem(std::string_view from, std::string_view name) {
    const bool backend =
        std::any_of(backendLibraries.begin(), backendLibraries.end(),
                    [&](std::string_view prefix) { return StartsWith(name, prefix); });
    if (!backend) {
        return true;
    }
    const Layer* layer = LayerOf(from);
    if (layer != nullptr && layer->may == std::vector<std::string_view>{""}) {
        return true;  // the top: executable, tools, tests, benchmarks
    }
    if (layer != nullptr &&
        std::any_of(layer->backends.begin(), layer->backends.end(),
                    [&](std::string_view prefix) { return StartsWith(name, prefix); })) {
        return true;
    }
    if (!StartsWith(from, "engine/")) {
        return false;
    }
    if (!IsHeader(from)) {
        return true;
    }
    const std::string file = fs::path(std::string(from)).filename().string();
    return std::any_of(backendHeaders.begin(), backendHeaders.end(),
                       [&](std::string_view prefix) { return StartsWith(file, prefix); });
}

struct Include {
    std::string name;
    bool quoted;
};

// The #include on a line, if it has one.
bool ParseInclude(const std::string& line, Include& out) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') {
        return false;
    }
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
        return false;
    }
    i = line.find_first_of("\"<", i + 7);
    if (i == std::string::npos) {
        return false;
    }
    const char close = line[i] == '"' ? '"' : '>';
    const size_t end = line.find(close, i + 1);
    if (end == std::string::npos) {
        return false;
    }
    out.name = line.substr(i + 1, end - i - 1);
    out.quoted = close == '"';
    return true;
}

TEST(LayersTest, TheTableAllowsOnlyDownwardArrows) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"engine/core/object.h", "engine/core/type.h", true},
        {"engine/core/scene.cpp", "engine/render/camera.h", false},
        {"engine/render/camera.h", "entities/base.h", false},
        {"engine/ui/image.h", "engine/render/sprite.h", true},
        {"engine/app/player_loop.cpp", "engine/render/render_system.h", false},
        {"engine/app/sdl_window.cpp", "engine/render/render_system.h", true},
        {"engine/net/http.cpp", "engine/ui/image.h", false},
        {"engine/video/player.cpp", "engine/video/decoder.h", true},
        {"engine/video/player.cpp", "engine/render/texture.h", false},
        {"entities/base.h", "engine/core/component.h", true},
        {"entities/node.cpp", "entities/hook.h", true},
        // Sources no more than headers: the entity base reaches up only through its hooks.
        {"entities/button.h", "appframe/events.h", false},
        {"entities/button.cpp", "appframe/events.h", false},
        {"entities/node.cpp", "appframe/subscribe_to_state_attribute.h", false},
        {"entities/node.cpp", "framework/managers/meshes_manager.h", false},
        {"entities/node.cpp", "framework/pool.h", false},
        {"appframe/director.h", "entities/base.h", true},
        {"appframe/entity_hooks.cpp", "entities/entity_hooks.h", true},
        {"appframe/presentation.cpp", "framework/managers/prefabs_manager.h", false},
        {"appframe/presentation.h", "framework/managers/prefabs_manager.h", false},
        {"appframe/events.cpp", "game/events.h", false},
        {"appframe/events.cpp", "services/prompt.h", false},
        {"framework/entity_hooks.cpp", "framework/pool.h", true},
        {"framework/managers/scenes_manager.cpp", "appframe/director.h", true},
        {"framework/pool.h", "entities/node.h", true},
        {"framework/pool.h", "game/events.h", false},
        {"framework/ads/ads.cpp", "services/facades.h", false},
        {"services/prompt.cpp", "appframe/events.h", true},
        {"services/android/share.cpp", "services/share.h", true},
        {"services/prompt.cpp", "game/events.h", false},
        // Side by side: neither the services nor the web API includes the other.
        {"services/facades.cpp", "api/api.h", false},
        {"api/exception_reporter.cpp", "services/prompt.h", false},
        {"api/api.cpp", "framework/managers/settings_manager.h", true},
        {"game/flow/run.cpp", "services/prompt.h", true},
        {"game/managers/levels_manager.cpp", "api/api.h", true},
        {"game/events.cpp", "app/boot/boot.h", false},
        {"tests/appframe/events_test.cpp", "game/events.h", true},
        {"app/boot/boot.cpp", "game/flow/screens.h", true},
        {"app/boot/boot.cpp", "app/browser_main.h", false},
        // The overlay looks at the game from above; nothing below it knows of it.
        {"app/overlay/overlay.cpp", "game/flow/state_machines.h", true},
        {"app/overlay/overlay.cpp", "app/boot/boot.h", false},
        {"app/boot/boot.cpp", "app/overlay/overlay.h", false},
        {"game/flow/run.cpp", "app/overlay/overlay.h", false},
        {"app/desktop_main.cpp", "app/overlay/overlay.h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
    EXPECT_FALSE(MayIncludeSystem("entities/base.h", "SDL.h"));
    EXPECT_FALSE(MayIncludeSystem("engine/physics/rigidbody.h", "btBulletDynamicsCommon.h"));
    EXPECT_TRUE(MayIncludeSystem("engine/physics/bullet_world.h", "btBulletDynamicsCommon.h"));
    EXPECT_TRUE(MayIncludeSystem("engine/render/gl_backend.cpp", "epoxy/gl.h"));
    EXPECT_TRUE(MayIncludeSystem("tests/engine/app/sdl_window_test.cpp", "SDL.h"));
    EXPECT_TRUE(MayIncludeSystem("framework/json.h", "nlohmann/json.hpp"));
    EXPECT_TRUE(MayIncludeSystem("app/overlay/overlay.cpp", "imgui.h"));
    EXPECT_TRUE(MayIncludeSystem("app/overlay/overlay.cpp", "SDL.h"));
    EXPECT_FALSE(MayIncludeSystem("app/overlay/overlay.cpp", "btBulletDynamicsCommon.h"));
    EXPECT_FALSE(MayIncludeSystem("game/flow/run.cpp", "imgui.h"));
    EXPECT_FALSE(MayIncludeSystem("app/boot/boot.cpp", "imgui_impl_sdl.h"));
}

TEST(LayersTest, EveryIncludeOfTheTreeFollowsTheTable) {
    const fs::path root = FLOSS_SOURCE_DIR;
    std::vector<std::string> wrong;
    size_t checked = 0;
    for (const char* top : {"engine", "entities", "appframe", "framework", "services", "api",
                            "game", "app", "tools", "tests", "bench", "fuzz"}) {
        if (!fs::is_directory(root / top)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() ||
                (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".inl")) {
                continue;
            }
            const std::string from = entry.path().lexically_relative(root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                Include inc;
                if (!ParseInclude(line, inc)) {
                    continue;
                }
                bool ok = true;
                if (inc.quoted && fs::exists(root / inc.name)) {
                    ok = MayInclude(from, inc.name);
                } else if (inc.quoted && fs::exists(entry.path().parent_path() / inc.name)) {
                    const fs::path target =
                        (entry.path().parent_path() / inc.name).lexically_normal();
                    ok = MayInclude(from, target.lexically_relative(root).generic_string());
                } else {
                    ok = MayIncludeSystem(from, inc.name);
                }
                ++checked;
                if (!ok) {
                    wrong.push_back(from + ":" + std::to_string(number) + ": includes " + inc.name);
                }
            }
        }
    }
    EXPECT_GT(checked, 100u) << "the tree was not found at " << root;
    for (const std::string& w : wrong) {
        ADD_FAILURE() << w;
    }
}

}  // namespace
