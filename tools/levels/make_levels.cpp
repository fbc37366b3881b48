// Assembles the game's levels from blocks and track elements and writes them as level templates
// under Prefabs/Levels. Each level is chained the way the game chains blocks (AddBlock, then
// UpdateAllBlocksTransform), so a block starts where the one before it ends.
//
//   make_levels --make DIR    write DIR/Prefabs/Levels/level.NNN.yaml
//   make_levels --check DIR   compare them with freshly assembled ones (exit 1 when they differ)
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/types.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/water_foam_creator.h"
#include "game/entities/generation.h"
#include "game/entities/girl.h"
#include "game/settings/level_data.h"

namespace {

using namespace Quoriel::Application;

constexpr float kTrackX = -4.75f;  // the runner's spawn line
constexpr float kBlockLength = 30.0f;
// Levels of the dusk scheme run over water, the track on posts standing in it.
constexpr const char* kWaterScheme = "Schemes/scheme.dusk";
constexpr float kWaterY = -3.0f;
constexpr float kSupportSpacing = 10.0f;
constexpr float kSupportOffsetX = 2.4f;  // either side of the track's middle

// One element on a block: its template under Prefabs/Elements, where along the block (z), at
// what height and how far off the middle of the track.
struct Placement {
    std::string element;
    float z;
    float y = 0.0f;
    float x = 0.0f;
};

struct LevelPlan {
    std::vector<std::vector<Placement>> middle;  // one list per middle block
};

// Heights the elements stand at on the track. The gates' windows hang at the height the runner
// leaps to while held; walls stand on the track (hold to leap over them) and bars hang at the
// leap height (let go to run under them).
Placement Gate(const char* kind, float z) {
    return {std::string("gate.") + kind, z};
}
// The last bad gate of a level, hung higher: the candy grown by then reaches into it held but no
// longer released.
Placement LateGate(const char* kind, float z) {
    return {std::string("gate.") + kind, z, 2.3f};
}
Placement Low(float z) {
    return {"obstacle.low", z, 0.7f};
}
Placement High(float z) {
    return {"obstacle.high", z, 7.3f};
}
// Lose gates: the low one stands on the track (hold to leap over it), the high one hangs at the
// leap height (let go to run under it).
Placement LoseLow(float z) {
    return {"gate.lose", z};
}
Placement LoseHigh(float z) {
    return {"gate.lose.high", z};
}
// Where the candy passes held, off the middle of the track by `x`.
Placement Topping(float z, float x) {
    return {"topping", z, 5.7f, x};
}
Placement Dirt(float z) {
    return {"dirt", z};
}
Placement Decor(float z) {
    return {"decor", z, 0.0f, -4.2f};
}

// The five levels, rising in difficulty: more bad gates, closer together, then the walls and
// bars that ask for a hold or a release at the right moment, then lose gates, at first in a
// stretch already held, later right after a gate or a bar that asks for the other height. From
// level 2 on a wall or a low lose gate asks for a leap and the last gate is a bad one, so that
// never holding and holding all the way both lose; level 1 ends on a good gate after a wall.
std::vector<LevelPlan> Plans() {
    return {
        // 1: good gates but one, far apart, and one wall to leap over.
        {{{Gate("strawberry", 6), Gate("mint", 18), Decor(12)},
          {Gate("lemon", 4), Gate("mud", 16), Topping(22, 0.3f), Low(28), Decor(10)},
          {Gate("strawberry", 6), Gate("mint", 18), Decor(14)}}},
        // 2: bad gates between good ones, a lose gate to leap over after a good gate, a bar to
        // run under, and a bad gate last.
        {{{Gate("strawberry", 6), LoseLow(12), Gate("mud", 18), Gate("mint", 26), Decor(10)},
          {Gate("ash", 6), Topping(12, -0.2f), Gate("lemon", 18), Dirt(22), High(28)},
          {Gate("mud", 4), Gate("strawberry", 14), Gate("mint", 22), LateGate("ash", 28), Decor(8)}}},
        // 3: a wall and a low lose gate to leap over, a high lose gate after a bad gate.
        {{{Gate("mint", 6), Gate("ash", 16), Gate("strawberry", 26), Decor(12)},
          {Low(8), LoseLow(13), Gate("lemon", 19), Gate("mud", 26)},
          {Gate("strawberry", 6), Dirt(12), Gate("ash", 16), LoseHigh(23), Gate("mint", 28)},
          {Topping(6, 0.4f), Gate("lemon", 14), Decor(20), High(22), LateGate("mud", 28)}}},
        // 4: a bar to run under, bad gates closer, a low lose gate right after a good gate and
        // one right after a bar.
        {{{Gate("strawberry", 6), Gate("mud", 14), Gate("mint", 22), Decor(10)},
          {Gate("ash", 4), Low(12), Gate("lemon", 22), Topping(26, -0.3f)},
          {LoseHigh(5), Gate("mint", 10), LoseLow(17), Gate("lemon", 24)},
          {Gate("mud", 4), High(12), LoseLow(18), Gate("strawberry", 24)},
          {Gate("ash", 4), Gate("mint", 12), Gate("lemon", 20), LateGate("mud", 28)}}},
        // 5: everything, tight.
        {{{Gate("mint", 6), Gate("mud", 12), Gate("strawberry", 20), Gate("ash", 27)},
          {Low(6), Gate("lemon", 14), Gate("mud", 21), Dirt(26)},
          {Gate("lemon", 5), LoseLow(11), Gate("mud", 17), LoseHigh(24)},
          {Gate("strawberry", 4), High(12), Gate("ash", 20), Gate("mint", 27)},
          {Gate("mud", 4), Low(10), LoseLow(15), Gate("lemon", 20), Topping(24, 0.2f)},
          {Gate("ash", 4), Gate("strawberry", 12), Gate("mint", 19), LateGate("mud", 26)}}},
    };
}

engine::SceneObject& Copy(std::string_view path, engine::Transform& parent) {
    auto* asset = engine::Resources::Load<engine::TemplateAsset>(path);
    if (asset == nullptr || asset->Root() == nullptr) {
        throw std::runtime_error("the template " + std::string(path) + " does not exist");
    }
    engine::SceneObject& copy = engine::Instantiate(*asset->Root(), &parent);
    copy.SetName(asset->Root()->Name());
    return copy;
}

void AddTrackPiece(engine::SceneObject& parent, const char* name, const glm::vec3& position,
                   const glm::vec3& scale, const char* material) {
    engine::SceneObject& piece = engine::Scene::Active().CreateObject(name);
    piece.GetTransform().SetParent(&parent.GetTransform(), false);
    piece.GetTransform().SetLocalPosition(position);
    piece.GetTransform().SetLocalScale(scale);
    piece.AddComponent<engine::MeshFilter>().SetSharedMesh(
        engine::Resources::Load<engine::Mesh>("Models/Track/block"));
    piece.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        engine::Resources::Load<engine::Material>(material));
}

engine::SceneObject& AddChild(engine::SceneObject& parent, const char* name,
                              const glm::vec3& position, const glm::vec3& scale) {
    engine::SceneObject& child = engine::Scene::Active().CreateObject(name);
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    child.GetTransform().SetLocalPosition(position);
    child.GetTransform().SetLocalScale(scale);
    return child;
}

// The water under a block from `start` to `length`, and posts holding the track up out of it,
// each with the foam ring where it stands in the water.
void AddWater(engine::SceneObject& block, float length, float start) {
    const float span = length - start;
    engine::SceneObject& water =
        AddChild(block, "Water", {kTrackX, kWaterY, start + span * 0.5f}, {60, 1, span});
    water.AddComponent<engine::MeshFilter>().SetSharedMesh(
        engine::Resources::Load<engine::Mesh>("Models/Track/plane"));
    auto& waterRenderer = water.AddComponent<engine::MeshRenderer>();
    waterRenderer.SetSharedMaterial(
        engine::Resources::Load<engine::Material>("Materials/Track/water"));
    // Blob shadows would lay the whole track's shadow on it as one dark patch.
    waterRenderer.SetReceiveShadows(false);
    const int count = std::max(1, static_cast<int>(span / kSupportSpacing));
    for (int i = 0; i < count; ++i) {
        const float z = start + span * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        for (const float side : {-kSupportOffsetX, kSupportOffsetX}) {
            // From under the track (its underside at -0.5) down past the water.
            engine::SceneObject& support =
                AddChild(block, "Support", {kTrackX + side, -2.75f, z}, {0.6f, 4.5f, 0.6f});
            auto& mesh = support.AddComponent<engine::MeshFilter>();
            mesh.SetSharedMesh(engine::Resources::Load<engine::Mesh>("Models/Track/post"));
            support.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
                engine::Resources::Load<engine::Material>("Materials/Track/decor"));
            // Inactive until linked: it traces when it is first active.
            engine::SceneObject& foamObject =
                AddChild(block, "Foam", {kTrackX + side, kWaterY, z}, {1, 1, 1});
            foamObject.SetActive(false);
            auto& strip = foamObject.AddComponent<engine::MeshFilter>();
            auto& foamRenderer = foamObject.AddComponent<engine::MeshRenderer>();
            foamRenderer.SetSharedMaterial(
                engine::Resources::Load<engine::Material>("Materials/Track/foam"));
            foamRenderer.SetShadowCastingMode(engine::ShadowCastingMode::Off);
            foamRenderer.SetReceiveShadows(false);
            auto& foam = foamObject.AddComponent<WaterFoamCreator>();
            foam.referenceMesh = &mesh;
            foam.resultMesh = &strip;
            foam.waterPlaneShift = kWaterY;
            foam.extendLength = 0.35f;
            foam.proximitySort = true;
            // Traced here once it is linked, then in the game; only the settings are stored.
            foamObject.SetActive(true);
            foam.timeStat = glm::vec3(0.0f);
            std::fill(foam.timeStatlog.begin(), foam.timeStatlog.end(), 0.0f);
            foam.timeStatCursor = 0;
        }
    }
}

// A block of track `length` long, from its origin along +z, with its end point at the far end.
template <class B>
B& MakeBlock(const char* name, bool water, float length, float start = 0.0f) {
    engine::SceneObject& object = engine::Scene::Active().CreateObject(name);
    B& block = object.AddComponent<B>();
    const float middle = start + (length - start) * 0.5f;
    const float span = length - start;
    AddTrackPiece(object, "Track", {kTrackX, -0.25f, middle}, {6, 0.5f, span},
                  "Materials/Track/track");
    AddTrackPiece(object, "EdgeL", {kTrackX - 3.1f, -0.1f, middle}, {0.2f, 0.6f, span},
                  "Materials/Track/edge");
    AddTrackPiece(object, "EdgeR", {kTrackX + 3.1f, -0.1f, middle}, {0.2f, 0.6f, span},
                  "Materials/Track/edge");
    engine::SceneObject& end = engine::Scene::Active().CreateObject("EndPoint");
    end.GetTransform().SetParent(&object.GetTransform(), false);
    end.GetTransform().SetLocalPosition({0, 0, length});
    block.endPoint = &end;
    if (water) {
        AddWater(object, length, start);
    }
    return block;
}

void Place(engine::SceneObject& block, const Placement& p) {
    engine::SceneObject& copy = Copy("Prefabs/Elements/" + p.element, block.GetTransform());
    copy.GetTransform().SetLocalPosition({kTrackX + p.x, p.y, p.z});
}

engine::SceneObject& Assemble(int number, const LevelPlan& plan, bool water) {
    char name[32];
    std::snprintf(name, sizeof name, "level.%03d", number);
    engine::SceneObject& root = engine::Scene::Active().CreateObject(name);
    Generation::Level& level = root.AddComponent<Generation::Level>();
    engine::SceneObject& blocks = engine::Scene::Active().CreateObject("Blocks");
    level.SetBlocksContainer(blocks);

    level.AddBlock(MakeBlock<Generation::StartBlock>("Start", water, 10.0f, -6.0f));
    int index = 0;
    for (const auto& placements : plan.middle) {
        char blockName[32];
        std::snprintf(blockName, sizeof blockName, "Middle.%d", index++);
        auto& block = MakeBlock<Generation::MiddleBlock>(blockName, water, kBlockLength);
        for (const Placement& p : placements) {
            Place(block.Owner(), p);
        }
        level.AddBlock(block);
    }

    // The finish: the line, the girl a few steps behind it facing the runner, the confetti.
    auto& finish = MakeBlock<Generation::FinishBlock>("Finish", water, 16.0f);
    Place(finish.Owner(), {"finish.line", 3, 3});
    // The line is drawn as a chequered strip on the track, so the girl behind it stays in view;
    // its trigger keeps its full height.
    engine::Transform* line = finish.Owner().GetTransform().Find("finish.line");
    engine::Transform* strip = line != nullptr ? line->Find("Block") : nullptr;
    if (strip == nullptr) {
        throw std::runtime_error("the finish line has no Block to draw");
    }
    strip->SetLocalPosition({0.0f, -2.98f, 0.0f});
    strip->SetLocalScale({5.2f, 0.05f, 1.2f});
    engine::SceneObject& girl = Copy("Prefabs/Models/girl", finish.Owner().GetTransform());
    girl.GetTransform().SetLocalPosition({kTrackX + 0.8f, 0.0f, 6.5f});
    girl.GetTransform().SetLocalEulerAngles({0, 180, 0});
    girl.AddComponent<Entities::Girl>();
    engine::Transform* hand = girl.GetTransform().Find("Body");
    hand = hand != nullptr ? hand->Find("ArmR") : nullptr;
    hand = hand != nullptr ? hand->Find("Hand") : nullptr;
    if (hand == nullptr) {
        throw std::runtime_error("the girl has no Body/ArmR/Hand");
    }
    hand->Object().AddComponent<Entities::Hand>();
    engine::SceneObject& confetti = Copy("Prefabs/Effects/confetti", finish.Owner().GetTransform());
    confetti.GetTransform().SetLocalPosition({kTrackX, 4.0f, 3.0f});
    level.AddBlock(finish);

    level.UpdateAllBlocksTransform();
    return root;
}

std::string PathOf(const std::string& dir, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "/Prefabs/Levels/level.%03d.yaml", number);
    return dir + name;
}

constexpr const char* kHeader =
    "# Made by tools/levels (make_levels --make assets); do not edit by hand.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::string_view(argv[1]) != "--make" && std::string_view(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: make_levels --make|--check ASSETS_DIR\n");
        return 2;
    }
    const bool check = std::string_view(argv[1]) == "--check";
    const std::string dir = argv[2];
    try {
        Quoriel::Application::Boot::RegisterAllTypes();
        engine::Resources::SetRoot(dir);
        int number = 0;
        int differing = 0;
        for (const LevelPlan& plan : Plans()) {
            char dataPath[40];
            std::snprintf(dataPath, sizeof dataPath, "LevelData/level.data.%03d", number);
            const auto* data = engine::Resources::Load<Settings::LevelData>(dataPath);
            if (data == nullptr) {
                throw std::runtime_error(std::string("the level data ") + dataPath +
                                         " does not exist");
            }
            const bool water = data->scheme != nullptr && data->scheme->Path() == kWaterScheme;
            engine::SceneObject& root = Assemble(number, plan, water);
            const std::string text =
                kHeader + engine::Yaml::Emit(engine::Templates::Write(root)) + "\n";
            const std::string path = PathOf(dir, number);
            if (check) {
                std::ifstream in(path, std::ios::binary);
                std::stringstream stored;
                stored << in.rdbuf();
                if (stored.str() != text) {
                    std::fprintf(stderr, "%s differs from what make_levels assembles\n",
                                 path.c_str());
                    ++differing;
                }
            } else {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << text;
                if (!out) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return 1;
                }
            }
            ++number;
        }
        return differing == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_levels: %s\n", e.what());
        return 1;
    }
}
