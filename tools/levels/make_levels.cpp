// Assembles the game's levels from their descriptions (level.NNN.txt, one per level, read by
// level_description.h) and writes them as level templates under Prefabs/Levels, with the level
// data that names each level's template and scheme under LevelData. Each level is chained the
// way the game chains blocks (AddBlock, then UpdateAllBlocksTransform), so a block starts where
// the one before it ends.
//
//   make_levels --make ASSETS DESCRIPTIONS    write the templates and the level data
//   make_levels --check ASSETS DESCRIPTIONS   compare them with freshly assembled ones (exit 1
//                                             when one differs, is missing or is left over)
#include <algorithm>
#include <cstdio>
#include <filesystem>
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
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/water_foam_creator.h"
#include "game/entities/generation.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
#include "game/settings/level_data.h"
#include "tools/levels/level_description.h"

namespace {

using namespace Quoriel::Application;
namespace Tools = Quoriel::Tools;

constexpr float kTrackX = -4.75f;  // the runner's spawn line
// Levels over water have the track on posts standing in it.
constexpr float kWaterY = -3.0f;
constexpr float kSupportSpacing = 10.0f;
constexpr float kSupportOffsetX = 2.4f;  // either side of the track's middle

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

engine::SceneObject& Place(engine::SceneObject& block, const std::string& element, float z, float y,
                           float x) {
    engine::SceneObject& copy = Copy("Prefabs/Elements/" + element, block.GetTransform());
    copy.GetTransform().SetLocalPosition({kTrackX + x, y, z});
    return copy;
}

// Toppings scattered over an area by the level's own spawner, from the description's seed. The
// spawner stays in the template with its area switched off: the area is for authoring, and the
// runner passing through it touches only the toppings.
void Scatter(engine::SceneObject& block, const Tools::PlacedElement& e) {
    engine::SceneObject& area = engine::Scene::Active().CreateObject("Toppings");
    area.GetTransform().SetParent(&block.GetTransform(), false);
    area.GetTransform().SetLocalPosition({kTrackX + e.x, e.y, e.z});
    auto& box = area.AddComponent<engine::BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({e.areaWidth, 0.2f, e.areaLength});
    auto& spawner = area.AddComponent<Entities::ToppingSpawner>();
    spawner.maxItemsCount = e.count;
    spawner.itemsIndent = 0.8f;  // the candy takes them one by one
    spawner.references = {
        engine::Resources::Load<engine::TemplateAsset>("Prefabs/Elements/" + e.element)};
    spawner.yRot = {0.0f, 360.0f};
    engine::Random::InitState(e.seed);
    spawner.CreateItems();
    box.SetEnabled(false);
}

engine::SceneObject& Assemble(int number, const Tools::LevelDescription& description) {
    char name[32];
    std::snprintf(name, sizeof name, "level.%03d", number);
    engine::SceneObject& root = engine::Scene::Active().CreateObject(name);
    Generation::Level& level = root.AddComponent<Generation::Level>();
    engine::SceneObject& blocks = engine::Scene::Active().CreateObject("Blocks");
    level.SetBlocksContainer(blocks);
    const bool water = description.water;

    level.AddBlock(MakeBlock<Generation::StartBlock>("Start", water, 10.0f, -6.0f));
    int index = 0;
    for (const Tools::DescribedBlock& described : description.blocks) {
        if (described.kind != Tools::BlockKind::Middle) {
            continue;  // the start and the finish are the same in every level
        }
        char blockName[32];
        std::snprintf(blockName, sizeof blockName, "Middle.%d", index++);
        auto& block =
            MakeBlock<Generation::MiddleBlock>(blockName, water, Tools::kMiddleBlockLength);
        for (const Tools::PlacedElement& e : described.elements) {
            if (e.scatter) {
                Scatter(block.Owner(), e);
            } else {
                Place(block.Owner(), e.element, e.z, e.y, e.x);
            }
        }
        level.AddBlock(block);
    }

    // The finish: the line, the girl a few steps behind it facing the runner, the confetti.
    auto& finish = MakeBlock<Generation::FinishBlock>("Finish", water, 16.0f);
    Place(finish.Owner(), "finish.line", 3, 3, 0);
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

constexpr const char* kHeader =
    "# Made by tools/levels (make_levels --make assets); do not edit by hand.\n";

std::string ReadAll(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in);
    return text.str();
}

// The level numbers of the files in `dir` named `prefix`NNN`suffix`, in order.
std::vector<int> Numbered(const std::filesystem::path& dir, std::string_view prefix,
                          std::string_view suffix) {
    std::vector<int> numbers;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 3 + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.substr(prefix.size() + 3) != suffix) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), 3);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            numbers.push_back(std::stoi(digits));
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string Numbered(std::string_view pattern, int number) {
    char name[96];
    std::snprintf(name, sizeof name, pattern.data(), number);
    return name;
}

// One file the tool makes: written with --make, compared with --check.
class Output {
public:
    explicit Output(bool check) : check(check) {}

    void Put(const std::filesystem::path& file, const std::string& text) {
        if (check) {
            bool ok = false;
            if (ReadAll(file, ok) != text || !ok) {
                std::fprintf(stderr, "%s differs from what make_levels assembles\n",
                             file.string().c_str());
                ++faults;
            }
            return;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ++faults;
        }
    }
    // A file of a level no description makes any more: said, and kept.
    void LeftOver(const std::filesystem::path& file) {
        std::fprintf(stderr, "%s is left over: no description makes it (remove it)\n",
                     file.string().c_str());
        ++faults;
    }
    int Faults() const { return faults; }

private:
    bool check;
    int faults = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 ||
        (std::string_view(argv[1]) != "--make" && std::string_view(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: make_levels --make|--check ASSETS_DIR DESCRIPTIONS_DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    const std::filesystem::path descriptions = argv[3];
    Output output(std::string_view(argv[1]) == "--check");
    try {
        Quoriel::Application::Boot::RegisterAllTypes();
        engine::Resources::SetRoot(dir);
        const std::vector<int> numbers = Numbered(descriptions, "level.", ".txt");
        if (numbers.empty()) {
            throw std::runtime_error("no level descriptions (level.NNN.txt) in " +
                                     descriptions.string());
        }
        const auto schemeExists = [&dir](const std::string& path) {
            return std::filesystem::is_regular_file(dir + "/" + path + ".yaml");
        };
        for (int number = 0; number < static_cast<int>(numbers.size()); ++number) {
            const std::filesystem::path file = descriptions / Numbered("level.%03d.txt", number);
            if (numbers[static_cast<size_t>(number)] != number) {
                throw std::runtime_error(file.string() +
                                         " is missing: the levels are numbered from 000 on");
            }
            bool read = false;
            const std::string text = ReadAll(file, read);
            if (!read) {
                throw std::runtime_error(file.string() + " cannot be read");
            }
            const Tools::LevelDescription description =
                Tools::ParseLevelDescription(text, file.string(), schemeExists);

            engine::SceneObject& root = Assemble(number, description);
            output.Put(dir + Numbered("/Prefabs/Levels/level.%03d.yaml", number),
                       kHeader + engine::Yaml::Emit(engine::Templates::Write(root)) + "\n");

            Settings::LevelData data;
            data.prefab.SetPath(Numbered("Prefabs/Levels/level.%03d", number));
            data.scheme = engine::Resources::Load<Settings::Scheme>(description.scheme);
            if (data.scheme == nullptr) {
                throw std::runtime_error(file.string() + ": the scheme " + description.scheme +
                                         " cannot be read");
            }
            output.Put(dir + Numbered("/LevelData/level.data.%03d.yaml", number),
                       engine::Yaml::Emit(engine::Yaml::WriteDataAsset(data)));
        }
        const int count = static_cast<int>(numbers.size());
        for (const int n : Numbered(dir + "/Prefabs/Levels", "level.", ".yaml")) {
            if (n >= count) {
                output.LeftOver(dir + Numbered("/Prefabs/Levels/level.%03d.yaml", n));
            }
        }
        for (const int n : Numbered(dir + "/LevelData", "level.data.", ".yaml")) {
            if (n >= count) {
                output.LeftOver(dir + Numbered("/LevelData/level.data.%03d.yaml", n));
            }
        }
        return output.Faults() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_levels: %s\n", e.what());
        return 1;
    }
}
