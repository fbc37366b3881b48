// Draws every level seen from above: the track, the gates in their colours (good ones dotted,
// bad ones striped), obstacles and lose gates (solid when they stand on the track, hollow when
// they hang overhead), toppings and the finish, and over it the path the careful autopilot ran
// (the runner's x/z each frame, magenta while held, cyan while released). The game is booted as
// flossrun boots it, headless, and each level is read from the scene once it is under way.
//
// The pictures are drawn by a small rasteriser of the elements' bounds rather than by the GL
// renderer: seen from straight above the gates are thin slivers and the textures blur into the
// track, while flat shapes keep every element readable, and the bytes repeat on any machine.
//
//   level_maps --out DIR [--sheet FILE]   DIR/level.NNN.png for each level; FILE all side by side
//   level_maps --check FILE               compare FILE with a freshly drawn sheet (exit 1 when
//                                         they differ)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/boot/game_session.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/managers/characters_manager.h"
#include "game/managers/levels_manager.h"

namespace {

using namespace Quoriel::Application;

constexpr float kPixelsPerMetre = 6.0f;
constexpr float kMargin = 2.0f;       // metres of background around a level's track
constexpr int kGap = 8;               // pixels between the levels on the sheet
constexpr size_t kPerRow = 10;        // levels in a row of the sheet
constexpr int kMinThickness = 6;      // pixels: a gate is a sliver along the track
constexpr float kOverhead = 1.5f;     // an element whose bottom is this high hangs overhead
constexpr long kLevelFrames = 20000;  // a level not ended by then is reported
constexpr long kStartFrames = 5000;   // nor one that does not start

struct Rgba {
    uint8_t r, g, b, a = 255;
};

constexpr Rgba kBackground{38, 42, 50};
constexpr Rgba kTrack{214, 204, 190};
constexpr Rgba kEdge{140, 128, 120};
constexpr Rgba kWater{70, 120, 180};
constexpr Rgba kObstacle{90, 90, 96};
constexpr Rgba kLose{215, 40, 40};
constexpr Rgba kTopping{250, 150, 200};
constexpr Rgba kHeld{230, 30, 170};
constexpr Rgba kReleased{20, 200, 230};

enum class Kind { Track, Edge, Water, GoodGate, BadGate, Obstacle, Lose, Topping, Finish };

// One element seen from above: its stretch of x and z, and whether it hangs overhead.
struct Shape {
    Kind kind;
    float x0, z0, x1, z1;
    bool overhead = false;
    Rgba colour{0, 0, 0};
};

struct Step {
    float x, z;
    bool held;
};

struct LevelMap {
    int level = 0;  // the level's template, level.NNN
    std::vector<Shape> shapes;
    std::vector<Step> path;
};

Rgba ToRgba(const engine::Color& c) {
    const auto channel = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

Rgba Darker(Rgba c, int percent) {
    const auto d = [percent](uint8_t v) { return static_cast<uint8_t>(v * (100 - percent) / 100); };
    return {d(c.r), d(c.g), d(c.b)};
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// What the level under way is made of, read once at its start (toppings are gone once picked).
std::vector<Shape> ReadLevel(engine::SceneObject& root) {
    std::vector<Shape> shapes;
    const auto add = [&shapes](Kind kind, const engine::Bounds& b, Rgba colour = {0, 0, 0}) {
        shapes.push_back(
            {kind, b.Min().x, b.Min().z, b.Max().x, b.Max().z, b.Min().y > kOverhead, colour});
    };
    std::vector<engine::Renderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    for (engine::Renderer* r : renderers) {
        const engine::Material* m = r->SharedMaterial();
        if (m == nullptr) {
            continue;
        }
        const std::string& path = m->Path();
        if (EndsWith(path, "Track/track")) {
            add(Kind::Track, r->GetBounds());
        } else if (EndsWith(path, "Track/edge")) {
            add(Kind::Edge, r->GetBounds());
        } else if (EndsWith(path, "Track/water")) {
            add(Kind::Water, r->GetBounds());
        }
    }
    std::vector<Entities::Interactable*> elements;
    root.GetComponentsInChildren(elements, true);
    for (Entities::Interactable* e : elements) {
        const engine::Collider* collider = e->GetCollider();
        if (collider == nullptr) {
            continue;
        }
        const engine::Bounds b = collider->WorldBounds();
        if (auto* gate = dynamic_cast<Entities::ResourceTrigger*>(e)) {
            add(gate->impactType == Entities::Impact::Positive ? Kind::GoodGate : Kind::BadGate, b,
                ToRgba(gate->resourceData.fluffyPrimaryColor));
        } else if (dynamic_cast<Entities::Obstacle*>(e) != nullptr) {
            add(Kind::Obstacle, b, kObstacle);
        } else if (dynamic_cast<Entities::LoseTrigger*>(e) != nullptr) {
            add(Kind::Lose, b, kLose);
        } else if (dynamic_cast<Entities::ToppingTrigger*>(e) != nullptr) {
            add(Kind::Topping, b, kTopping);
        } else if (dynamic_cast<Entities::FinishLineTrigger*>(e) != nullptr) {
            add(Kind::Finish, b);
        }
    }
    // Water under the track, the track under its edges, elements over both, in a fixed order.
    std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
        const auto layer = [](Kind k) {
            return k == Kind::Water ? 0 : k == Kind::Track ? 1 : k == Kind::Edge ? 2 : 3;
        };
        return layer(a.kind) < layer(b.kind);
    });
    return shapes;
}

// The careful autopilot plays every level once, in order, each from its start to its end; false
// (having said why) when the game did not boot or a level did not play to its end.
bool PlayAll(const std::string& dataDir, std::vector<LevelMap>& maps) {
    Boot::GameSession session(dataDir, 1, Boot::GameSession::After::NextLevel);
    if (!session.Start()) {
        std::fprintf(stderr, "level_maps: the game did not boot\n");
        return false;
    }
    // Level numbers count from 1. The levels are known once the boot, which runs in frames,
    // has loaded them.
    for (int level = 1;
         level == 1 || level <= static_cast<int>(Managers::LevelsManager::GetLevelDatas().size());
         ++level) {
        session.PlayToLevelStart(kStartFrames);
        Quoriel::Entities::Node* root = Entities::CurrentLevel::GetRoot();
        if (!session.LevelUnderWay() || root == nullptr ||
            Managers::LevelsManager::GetCurrentLevelIndex() != level) {
            std::fprintf(stderr, "level_maps: level %d did not start\n", level);
            return false;
        }
        LevelMap map;
        map.level = Managers::LevelsManager::GetRepeatedLevelIndex();
        map.shapes = ReadLevel(root->Owner());
        const long frames = session.PlayLevel(kLevelFrames, [&map, &session] {
            if (Entities::Player* player = Managers::CharactersManager::GetPlayer()) {
                const glm::vec3 p = player->GetPosition();
                map.path.push_back({p.x, p.z, session.PilotHolding()});
            }
        });
        if (frames < 0) {
            std::fprintf(stderr, "level_maps: level %d did not end within %ld frames\n", level,
                         kLevelFrames);
            return false;
        }
        maps.push_back(std::move(map));
    }
    return true;
}

// An RGBA picture, row 0 at the bottom (the start of the track).
class Picture {
public:
    Picture(int width, int height)
        : width(width), height(height), pixels(width * height, kBackground) {}

    int Width() const { return width; }
    int Height() const { return height; }

    void Set(int x, int y, Rgba c) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[static_cast<size_t>(y) * width + x] = c;
        }
    }
    Rgba Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Every pixel of [x0, x1) x [y0, y1), coloured by `paint(x, y)` (relative to the corner).
    template <typename Paint>
    void Fill(int x0, int y0, int x1, int y1, Paint paint) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (std::optional<Rgba> c = paint(x - x0, y - y0, x1 - x0, y1 - y0)) {
                    Set(x, y, *c);
                }
            }
        }
    }

    void Paste(const Picture& other, int atX, int atY) {
        for (int y = 0; y < other.height; ++y) {
            for (int x = 0; x < other.width; ++x) {
                Set(atX + x, atY + y, other.Get(x, y));
            }
        }
    }

    std::vector<uint8_t> Png() const {
        engine::Texture2D image(width, height);
        std::vector<uint8_t> raw;
        raw.reserve(pixels.size() * 4);
        for (const Rgba& c : pixels) {
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
        std::copy(raw.begin(), raw.end(), image.MutablePixels().begin());
        return image.EncodeToPNG();
    }

private:
    int width, height;
    std::vector<Rgba> pixels;
};

std::optional<Rgba> Paint(const Shape& s, int x, int y, int w, int h) {
    const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    switch (s.kind) {
        case Kind::Track:
            return kTrack;
        case Kind::Edge:
            return kEdge;
        case Kind::Water:
            return ((x + y) / 3) % 5 == 0 ? Darker(kWater, 12) : kWater;
        case Kind::GoodGate:  // sparkles on the gate's colour
            if (border) {
                return Darker(s.colour, 45);
            }
            return x % 4 == 1 && y % 2 == 1 ? Rgba{255, 255, 255} : s.colour;
        case Kind::BadGate:  // dark diagonal stripes through the gate's colour
            if (border) {
                return Darker(s.colour, 60);
            }
            return (x + y) % 4 < 2 ? Darker(s.colour, 55) : s.colour;
        case Kind::Obstacle:
        case Kind::Lose: {
            // Standing on the track: solid (hold to leap it). Overhead: only the frame and a
            // sparse hatch (let go to run under it).
            const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            if (s.overhead) {
                return frame || (x + y) % 6 == 0 ? std::optional<Rgba>(s.colour) : std::nullopt;
            }
            if (s.kind == Kind::Lose) {
                return (x - y + 64) % 4 < 2 ? Rgba{20, 20, 20} : s.colour;
            }
            return border ? Darker(s.colour, 50) : s.colour;
        }
        case Kind::Topping: {
            const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f, r = std::min(w, h) * 0.5f;
            const float d = std::hypot(x - cx, y - cy);
            if (d > r) {
                return std::nullopt;
            }
            return d < r * 0.4f ? Rgba{255, 255, 255} : s.colour;
        }
        case Kind::Finish:
            return ((x / 3) + (y / 3)) % 2 == 0 ? Rgba{250, 250, 250} : Rgba{15, 15, 15};
    }
    return std::nullopt;
}

Picture Draw(const LevelMap& map) {
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Shape& s : map.shapes) {
        if (s.kind == Kind::Track || s.kind == Kind::Edge) {
            minX = std::min(minX, s.x0);
            maxX = std::max(maxX, s.x1);
            minZ = std::min(minZ, s.z0);
            maxZ = std::max(maxZ, s.z1);
        }
    }
    if (minX > maxX) {
        minX = maxX = minZ = maxZ = 0.0f;
    }
    minX -= kMargin;
    maxX += kMargin;
    minZ -= kMargin;
    maxZ += kMargin;
    const auto px = [&](float x) {
        return static_cast<int>(std::lround((x - minX) * kPixelsPerMetre));
    };
    const auto pz = [&](float z) {
        return static_cast<int>(std::lround((z - minZ) * kPixelsPerMetre));
    };
    Picture picture(px(maxX), pz(maxZ));
    const auto draw = [&](const Shape& s) {
        int x0 = px(s.x0), x1 = std::max(px(s.x1), x0 + 1);
        int y0 = pz(s.z0), y1 = pz(s.z1);
        if (y1 - y0 < kMinThickness && s.kind != Kind::Topping) {
            const int mid = (y0 + y1) / 2;
            y0 = mid - kMinThickness / 2;
            y1 = y0 + kMinThickness;
        }
        if (s.kind == Kind::Topping) {
            // At least a few pixels across, centred where it lies.
            const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            const int r = std::max(3, (x1 - x0) / 2);
            x0 = cx - r;
            x1 = cx + r + 1;
            y0 = cy - r;
            y1 = cy + r + 1;
        }
        picture.Fill(x0, y0, x1, y1,
                     [&s](int x, int y, int w, int h) { return Paint(s, x, y, w, h); });
    };
    for (const Shape& s : map.shapes) {
        if (s.kind != Kind::Topping) {
            draw(s);
        }
    }
    // The path, 3 pixels wide, each step joined to the one before it.
    for (size_t i = 1; i < map.path.size(); ++i) {
        const Step& a = map.path[i - 1];
        const Step& b = map.path[i];
        const float ax = (a.x - minX) * kPixelsPerMetre, az = (a.z - minZ) * kPixelsPerMetre;
        const float bx = (b.x - minX) * kPixelsPerMetre, bz = (b.z - minZ) * kPixelsPerMetre;
        const int n = std::max(
            1, static_cast<int>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(bz - az)))));
        for (int k = 0; k <= n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            const int x = static_cast<int>(std::lround(ax + (bx - ax) * t));
            const int y = static_cast<int>(std::lround(az + (bz - az) * t));
            for (int d = -1; d <= 1; ++d) {
                picture.Set(x + d, y, b.held ? kHeld : kReleased);
            }
        }
    }
    // Toppings lie on the runner's line: drawn over the path so that it does not hide them.
    for (const Shape& s : map.shapes) {
        if (s.kind == Kind::Topping) {
            draw(s);
        }
    }
    return picture;
}

// The levels side by side, first level on the left, in rows of kPerRow from the top: twenty
// levels in one row would be too wide to read.
Picture Sheet(const std::vector<Picture>& pictures) {
    const size_t rows = (pictures.size() + kPerRow - 1) / kPerRow;
    std::vector<int> rowHeights(rows, 0);
    int width = 0;
    for (size_t row = 0; row < rows; ++row) {
        int rowWidth = kGap;
        for (size_t i = row * kPerRow; i < std::min(pictures.size(), (row + 1) * kPerRow); ++i) {
            rowWidth += pictures[i].Width() + kGap;
            rowHeights[row] = std::max(rowHeights[row], pictures[i].Height());
        }
        width = std::max(width, rowWidth);
    }
    int height = kGap;
    for (const int h : rowHeights) {
        height += h + kGap;
    }
    Picture sheet(width, height);
    int top = height;  // row 0 of a picture is its bottom
    for (size_t row = 0; row < rows; ++row) {
        top -= kGap + rowHeights[row];
        int x = kGap;
        for (size_t i = row * kPerRow; i < std::min(pictures.size(), (row + 1) * kPerRow); ++i) {
            sheet.Paste(pictures[i], x, top);
            x += pictures[i].Width() + kGap;
        }
    }
    return sheet;
}

bool Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "level_maps: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: level_maps --out DIR [--sheet FILE] | --check FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out, sheetFile, check;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--sheet") {
            sheetFile = argv[++i];
        } else if (arg == "--check") {
            check = argv[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty() == check.empty()) {
        return Usage();
    }

    std::vector<LevelMap> maps;
    if (!PlayAll(
            (std::filesystem::temp_directory_path() / ("level_maps." + std::to_string(getpid())))
                .string(),
            maps)) {
        return 1;
    }
    std::vector<Picture> pictures;
    for (const LevelMap& map : maps) {
        pictures.push_back(Draw(map));
    }
    const std::vector<uint8_t> sheet = Sheet(pictures).Png();

    if (!check.empty()) {
        std::ifstream in(check, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "level_maps: %s cannot be read\n", check.string().c_str());
            return 1;
        }
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        if (committed != sheet) {
            std::fprintf(
                stderr, "level_maps: %s differs from what level_maps draws (run make level-maps)\n",
                check.string().c_str());
            return 1;
        }
        return 0;
    }

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    for (size_t i = 0; i < maps.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "level.%03d.png", maps[i].level);
        ok = Write(out / name, pictures[i].Png()) && ok;
    }
    if (!sheetFile.empty()) {
        ok = Write(sheetFile, sheet) && ok;
    }
    std::printf("level_maps: %zu levels drawn into %s\n", maps.size(), out.string().c_str());
    return ok ? 0 : 1;
}
