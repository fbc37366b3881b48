/*
 * Takes templates from YAML to live object trees and back. Templates::Build turns a parsed node
 * into a SceneObject tree in Scene::TemplateSpace(), Resources::Load does the same for a prefab
 * file, Instantiate copies such a tree into the active scene, and Templates::Write produces YAML
 * again. The template space outlives a single build, so tests that check for leftovers compare its
 * object count before and after, and several destroy what they built. A LogCapture has to exist
 * before the call whose messages are checked. With ReadOptions::strict set, a problem arrives as a
 * DataError instead of a log line.
 */
#include "engine/assets/templates.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "asset_test_types.h"
#include "engine/assets/template_asset.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

using testing::Impact;
using testing::Marker;
using testing::Mover;
using testing::Scheme;
using TemplateTest = testing::AssetsTest;

// Steps down through the transforms, which hold the parent and child links. The result of Child(i)
// is dereferenced unchecked, so i must be below ChildCount().
SceneObject& ChildOf(const SceneObject& o, size_t i) {
    return o.GetTransform().Child(i)->Object();
}

// Compares each component with an absolute tolerance of 1e-4. This suits angles, which may come
// back slightly off; values expected to survive exactly are compared with EXPECT_EQ instead.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(TemplateTest, LoadsATreeWithCrossReferencesThatNeverRuns) {
    auto* asset = Resources::Load<TemplateAsset>("Prefabs/runner");
    ASSERT_NE(asset, nullptr);
    SceneObject* root = asset->Root();
    ASSERT_NE(root, nullptr);
    // A loaded template lives in the template space, apart from the active scene, which is why its
    // hooks can stay silent.
    EXPECT_EQ(&root->GetScene(), &Scene::TemplateSpace());
    EXPECT_EQ(root->Name(), "runner") << "the root is named after the file by default";
    EXPECT_EQ(root->Layer(), 3);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(0, 1, 2));

    ASSERT_EQ(root->GetTransform().ChildCount(), 2u);
    SceneObject& body = ChildOf(*root, 0);
    SceneObject& shadow = ChildOf(*root, 1);
    ASSERT_EQ(body.GetTransform().ChildCount(), 1u);
    SceneObject& stick = ChildOf(body, 0);
    EXPECT_EQ(body.Name(), "Body");
    EXPECT_EQ(shadow.Name(), "Shadow");
    EXPECT_EQ(stick.Name(), "Stick");
    EXPECT_FALSE(stick.ActiveSelf());
    ExpectVec(body.GetTransform().LocalEulerAngles(), {0, 90, 0});
    EXPECT_EQ(body.GetTransform().LocalScale(), glm::vec3(2));

    ASSERT_EQ(root->ComponentCount(), 2u);
    auto* mover = root->GetComponent<Mover>();
    auto* marker = root->GetComponent<Marker>();
    auto* bodyMover = body.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(bodyMover, nullptr);
    EXPECT_FLOAT_EQ(mover->speed, 4.5f);
    EXPECT_EQ(mover->impact, Impact::Negative);
    // References forwards and backwards, to objects and to components.
    EXPECT_EQ(mover->target.Get(), &stick);
    EXPECT_EQ(mover->peer.Get(), bodyMover);
    ASSERT_EQ(mover->waypoints.size(), 3u);
    EXPECT_EQ(mover->waypoints[0].Get(), &body);
    EXPECT_EQ(mover->waypoints[1].Get(), root);
    // The list has three entries, so an empty reference keeps its slot instead of being dropped,
    // and the later indices stay meaningful.
    EXPECT_FALSE(mover->waypoints[2]);
    // Pointers are compared, so this also relies on two loads of one path returning the same asset
    // object.
    EXPECT_EQ(mover->scheme, Resources::Load<Scheme>("Schemes/scheme.day"));
    EXPECT_EQ(bodyMover->target.Get(), root);
    EXPECT_EQ(bodyMover->peer.Get(), mover);
    EXPECT_FALSE(marker->Enabled());
    EXPECT_EQ(marker->label, "root marker");
    EXPECT_EQ(mover->createdCalls, 0) << "templates never run hooks";
}

TEST_F(TemplateTest, InstantiatedCopiesReferToThemselvesAndRun) {
    auto* asset = Resources::Load<TemplateAsset>("Prefabs/runner");
    ASSERT_NE(asset, nullptr);
    // Instantiate gets the template's root and must turn every reference that points inside the
    // template into one that points inside the copy.
    SceneObject& copy = Instantiate(*asset->Root());
    EXPECT_EQ(&copy.GetScene(), &ActiveScene());
    EXPECT_EQ(copy.Name(), "runner(Clone)");
    SceneObject& body = ChildOf(copy, 0);
    SceneObject& stick = ChildOf(body, 0);
    auto* mover = copy.GetComponent<Mover>();
    auto* bodyMover = body.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(bodyMover, nullptr);
    EXPECT_EQ(mover->target.Get(), &stick);
    EXPECT_EQ(mover->peer.Get(), bodyMover);
    EXPECT_EQ(mover->waypoints[0].Get(), &body);
    // The template's waypoint named the template root. In the copy it must name the copy's root,
    // not the original, or the copy would change when the template goes away.
    EXPECT_EQ(mover->waypoints[1].Get(), &copy);
    EXPECT_EQ(bodyMover->target.Get(), &copy);
    EXPECT_EQ(bodyMover->peer.Get(), mover);
    // An asset reference is not part of the tree, so the copy shares the same Scheme with the
    // template.
    EXPECT_EQ(mover->scheme, Resources::Load<Scheme>("Schemes/scheme.day"));
    EXPECT_FALSE(copy.GetComponent<Marker>()->Enabled());
    EXPECT_EQ(mover->createdCalls, 1);
    EXPECT_EQ(mover->targetAtCreation, "Stick") << "hooks run after the fields are in place";

    // Unloading takes the template's objects and leaves the copy.
    const ObjectId templateRoot = asset->Root()->Id();
    // The id was stored beforehand because the root is gone after this call. IsAlive can then ask
    // by number without touching a dead object.
    Resources::Unload("Prefabs/runner");
    EXPECT_FALSE(Object::IsAlive(templateRoot));
    EXPECT_EQ(mover->target.Get(), &stick);
}

TEST_F(TemplateTest, BadTemplatesAreLoggedAndKeepWhatIsUsable) {
    LogCapture log;
    auto* asset = Resources::Load<TemplateAsset>("Prefabs/Bad/broken");
    ASSERT_NE(asset, nullptr);
    const std::string at = "Prefabs/Bad/broken.yaml, object 'Broken'";
    const std::string mover = at + ", component 'Tests.Assets.Mover'";
    // The order is part of the check. Reports about members, component types, ids and children
    // come first, and the field reports follow. That fits a build that creates the objects before
    // resolving references, so a field may name something described later.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Warning, at + ": unknown member 'childs' ignored"},
        {LogLevel::Error,
         at + ": unknown component type 'Tests.Assets.Ghost'; the object is kept without it"},
        {LogLevel::Error,
         "Prefabs/Bad/broken.yaml, object 'Broken/Twin': local id 7 is used "
         "twice; the first one counts"},
        {LogLevel::Error, at + ": children[2] is not a map describing an object"},
        {LogLevel::Error, mover + ": field 'speed': expected a number, found 'fast'"},
        {LogLevel::Error, mover + ": field 'target': no object or component has the local id 99"},
        {LogLevel::Error, mover + ": field 'peer': local id 7 names something of type "
                                  "Engine.SceneObject, not Tests.Assets.Mover"},
        {LogLevel::Error, mover + ": field 'scheme': resource 'Schemes/scheme.none' not found"},
    };
    // Level and text are copied into pairs so that one vector comparison covers the severity,
    // wording, order and number of messages.
    std::vector<std::pair<LogLevel, std::string>> lines;
    for (const auto& line : log.Lines()) {
        lines.emplace_back(line.level, line.text);
    }
    EXPECT_EQ(lines, expected);

    SceneObject& root = *asset->Root();
    // Only the Mover counts: the unknown Ghost type adds nothing, yet its object survives.
    EXPECT_EQ(root.ComponentCount(), 1u);
    auto* m = root.GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    // The refused text 'fast' leaves speed at the value it had before reading, and the unresolved
    // id 99 leaves target empty.
    EXPECT_FLOAT_EQ(m->speed, 1.0f);
    EXPECT_FALSE(m->target);
    // The entry children[2] is no map and produces no object, while its two siblings remain.
    EXPECT_EQ(root.GetTransform().ChildCount(), 2u);
}

TEST_F(TemplateTest, StrictBuildingThrowsAndLeavesNothingBehind) {
    YAML::Node node;
    // The bad value sits in a child's component, so the root and the child already have to be
    // described in the message path, and the failure comes with the build under way.
    ASSERT_TRUE(Yaml::Parse(R"(
name: Strict
children:
  - name: Child
    components:
      - type: Tests.Assets.Mover
        fields: {speed: [1]}
)",
                            node));
    ReadOptions options;
    options.source = "strict.yaml";
    options.strict = true;
    // The template space may already hold objects from elsewhere, so the count is compared with
    // this starting value and not with zero.
    const size_t before = Scene::TemplateSpace().ObjectCount();
    try {
        Templates::Build(node, options);
        // Reached only when Build returns normally. An exception of another type passes the
        // handler below and fails the test through the framework.
        FAIL() << "expected a DataError";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(),
                     "strict.yaml, object 'Strict/Child', component 'Tests.Assets.Mover': field "
                     "'speed': expected a number, found a list");
    }
    // After the throw nobody holds a pointer to the half-built tree, so Build itself must have
    // removed it.
    EXPECT_EQ(Scene::TemplateSpace().ObjectCount(), before);
}

// A placement far out (a finish line at 1e38) would make a level that is never finished.
TEST_F(TemplateTest, PlacementsFarOutAreRefusedNamingTheFileTheObjectAndTheValue) {
    // The found member is the value as the message prints it, or null when the placement must be
    // accepted.
    struct Case {
        const char* member;
        const char* value;
        const char* found;
    };
    // The limit is 1000000 either way, both ends included, and applies to each number of position,
    // scale and rotation. The value 1e38 still fits a float, so it is the range that refuses it
    // and not number parsing. A float also holds -1000001 exactly, so one step past the limit is
    // told apart and printed unrounded.
    const Case cases[] = {
        {"position", "[0, 0, 1e38]", "[0, 0, 1e+38]"},
        {"position", "[-1000001, 0, 0]", "[-1000001, 0, 0]"},
        {"scale", "[1, 2e6, 1]", "[1, 2000000, 1]"},
        {"rotation", "[0, 1e20, 0]", "[0, 1e+20, 0]"},
        {"position", "[1000000, -1000000, 0]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        YAML::Node node;
        // The member and value go into the child, so the expected object path is 'Far/Line' and
        // not just the root's name.
        ASSERT_TRUE(Yaml::Parse(
            fmt::format("name: Far\nchildren:\n  - name: Line\n    {}: {}\n", c.member, c.value),
            node));
        ReadOptions options;
        options.source = "far.yaml";
        options.strict = true;
        if (c.found == nullptr) {
            SceneObject* root = Templates::Build(node, options);
            ASSERT_NE(root, nullptr);
            // Neighbouring floats near 1000000 are 0.0625 apart, so the tolerance of 1e-4 amounts
            // to exact equality here.
            ExpectVec(ChildOf(*root, 0).GetTransform().LocalPosition(), {1e6f, -1e6f, 0.0f});
            Scene::TemplateSpace().DestroyImmediate(*root);
            continue;
        }
        try {
            Templates::Build(node, options);
            // ADD_FAILURE records the problem and goes on, so the remaining cases still run; FAIL
            // would leave the test.
            ADD_FAILURE() << "expected a DataError";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()),
                      fmt::format("far.yaml, object 'Far/Line': field '{}': expected numbers from "
                                  "-1000000 to 1000000, found {}",
                                  c.member, c.found));
        }
    }
}

// Aliases can make a tree contain itself, or describe far more than the file's size suggests;
// such templates are refused whole, naming the file, and leave nothing in the template space.
TEST_F(TemplateTest, SelfContainingOrExplodingAliasesAreRefused) {
    // Sixteen levels, each holding the level below twice: 2^16 objects from a few hundred bytes.
    std::string doubling = "levels:\n  - &l0 {name: leaf}\n";
    // For i = 1 this adds "- &l1 {name: n1, children: [*l0, *l0]}". Built from l16, the tree would
    // have 2^17 - 1 = 131071 objects but only 17 levels, so it meets the limit of 20000 and not
    // the one on depth.
    for (int i = 1; i <= 16; ++i) {
        doubling +=
            fmt::format("  - &l{} {{name: n{}, children: [*l{}, *l{}]}}\n", i, i, i - 1, i - 1);
    }
    doubling += "template: *l16\n";
    std::string deep = "template:\n";
    // Each round opens a list item two columns further in, so the 80 nested items pass the limit
    // of 64 levels while the object count stays far below 20000.
    for (int i = 0; i < 80; ++i) {
        deep += std::string(2 * i + 2, ' ') + "children:\n" + std::string(2 * i + 2, ' ') + "-\n";
    }
    // The last dash stands at column 160, so the deeper indent of 164 puts the name inside the
    // innermost item.
    deep += std::string(164, ' ') + "name: bottom\n";
    struct Case {
        std::string text;
        const char* message;
    };
    // In the first loop the object contains itself directly; in the second it returns three levels
    // down, so looking only at the direct parent would not find it. The path ends in 'New Object'
    // because the repeated node is refused before its own name is applied.
    const Case cases[] = {
        {"template: &a {name: x, children: [*a]}",
         "loop.yaml, object 'x/New Object': an object contains itself through an alias; the "
         "template is refused"},
        {"template: &a {name: x, children: [{name: y, children: [{name: z, children: [*a]}]}]}",
         "loop.yaml, object 'x/y/z/New Object': an object contains itself through an alias; the "
         "template is refused"},
        {doubling,
         "the template builds more than 20000 objects and components; the template is "
         "refused"},
        {deep, "objects are nested deeper than 64 levels; the template is refused"},
    };
    ReadOptions options;
    options.source = "loop.yaml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        YAML::Node file;
        ASSERT_TRUE(Yaml::Parse(c.text, file));
        const size_t before = Scene::TemplateSpace().ObjectCount();
        LogCapture log;
        // Without strict, a refused template is reported by a null result and exactly one log
        // line, however many objects the aliases describe.
        EXPECT_EQ(Templates::Build(file["template"], options), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find(c.message), std::string::npos) << log.Lines()[0].text;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(log.Lines()[0].text.rfind("loop.yaml, ", 0), 0u) << "names the file";
        EXPECT_EQ(Scene::TemplateSpace().ObjectCount(), before);

        // The same node is built again with only strict changed, so both ways of reporting are
        // shown to leave the object count as it was.
        ReadOptions strict = options;
        strict.strict = true;
        EXPECT_THROW(Templates::Build(file["template"], strict), DataError);
        EXPECT_EQ(Scene::TemplateSpace().ObjectCount(), before);
    }

    // An alias used twice side by side is no loop: both copies are built.
    YAML::Node twice;
    ASSERT_TRUE(
        Yaml::Parse("part: &p {name: wheel}\ntemplate: {name: car, children: [*p, *p]}", twice));
    // Loops are judged by what contains an object, not by whether its node was seen before. The
    // wheel is its own sibling here, never its own ancestor.
    SceneObject* car = Templates::Build(twice["template"], options);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetTransform().ChildCount(), 2u);
    Scene::TemplateSpace().DestroyImmediate(*car);
}

TEST_F(TemplateTest, AReferenceWithoutItsLocalIdIsAProblemNotAnException) {
    YAML::Node node;
    // The target is a map, as a reference should be, but has the key other in place of ref.
    // Looking up the missing key must not let a YAML library exception escape.
    ASSERT_TRUE(Yaml::Parse(R"(
name: Lost
components:
  - type: Tests.Assets.Mover
    fields: {target: {other: 7}, speed: 3}
)",
                            node));
    ReadOptions options;
    options.source = "lost.yaml";
    LogCapture log;
    SceneObject* root = Templates::Build(node, options);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(
        log.Contains("lost.yaml, object 'Lost', component 'Tests.Assets.Mover': field "
                     "'target': expected {ref: <local id>} or nothing, found a map"));
    EXPECT_EQ(root->GetComponent<Mover>()->speed, 3.0f) << "the other fields are read";
    Scene::TemplateSpace().DestroyImmediate(*root);
}

TEST_F(TemplateTest, ComponentsWithoutFieldsKeepTheirDefaults) {
    YAML::Node node;
    ASSERT_TRUE(Yaml::Parse(R"(
name: Plain
components:
  - type: Tests.Assets.Mover
)",
                            node));
    ReadOptions options;
    // Strict turns any complaint about the missing fields map into an exception, so a plain return
    // proves there was none.
    options.strict = true;
    SceneObject* root = Templates::Build(node, options);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetComponent<Mover>(), nullptr);
    // A fresh Mover supplies the expected number, so the test keeps holding when the default
    // changes.
    EXPECT_FLOAT_EQ(root->GetComponent<Mover>()->speed, Mover().speed);
}

TEST_F(TemplateTest, WriterRoundTripsATree) {
    auto* asset = Resources::Load<TemplateAsset>("Prefabs/runner");
    ASSERT_NE(asset, nullptr);
    const std::string text = Yaml::Emit(Templates::Write(*asset->Root()));

    YAML::Node parsed;
    ASSERT_TRUE(Yaml::Parse(text, parsed));
    LogCapture log;
    // Write wraps the tree in a map under "template", while Build wants the object's own node. The
    // default options are not strict, so problems would show up only in the captured log.
    SceneObject* rebuilt = Templates::Build(parsed["template"], {});
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(log.Lines().empty());
    // Writing the rebuilt tree must give the same text, ids included, so anything lost or
    // reordered on the way through shows here.
    EXPECT_EQ(Yaml::Emit(Templates::Write(*rebuilt)), text);

    // The rebuilt tree's references point into the rebuilt tree.
    auto* mover = rebuilt->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    SceneObject& body = ChildOf(*rebuilt, 0);
    EXPECT_EQ(mover->target.Get(), &ChildOf(body, 0));
    EXPECT_EQ(mover->peer.Get(), body.GetComponent<Mover>());
    EXPECT_EQ(mover->waypoints[1].Get(), rebuilt);
    EXPECT_EQ(mover->scheme, Resources::Load<Scheme>("Schemes/scheme.day"));
    ExpectVec(body.GetTransform().LocalEulerAngles(), {0, 90, 0});
    Scene::TemplateSpace().DestroyImmediate(*rebuilt);

    // The written form: only what differs from the defaults, ids only where referenced.
    EXPECT_EQ(text.substr(0, text.find("\n  components:") + 1), R"(template:
  name: runner
  layer: 3
  tag: Player
  id: 1
  position: [0, 1, 2]
)");
    // Twelve spaces belong to the fields of the Body's Mover; those of the root's Mover have
    // eight. Its target is the root, which was written with id 1.
    EXPECT_NE(text.find("            target: {ref: 1}"), std::string::npos) << text;
    // An empty list is still written, so a component's fields are not trimmed the way an object's
    // default members are.
    EXPECT_NE(text.find("            waypoints: []"), std::string::npos) << text;
    // The first waypoint is the Body, so the Body received id 3.
    EXPECT_NE(text.find("        waypoints:\n          - {ref: 3}\n"), std::string::npos) << text;
    // The text must read exactly 90, although the angles read back above are compared with a
    // tolerance.
    EXPECT_NE(text.find("      rotation: [0, 90, 0]"), std::string::npos) << text;
}

TEST_F(TemplateTest, WriterDropsReferencesLeavingTheTree) {
    SceneObject& root = Scene::TemplateSpace().CreateObject("Lonely");
    SceneObject& outside = ActiveScene().CreateObject("Outside");
    auto& mover = root.AddComponent<Mover>();
    // The target lies in another scene and can't get a local id in this template, while peer
    // refers to the component itself and can.
    mover.target = outside;
    mover.peer = mover;
    LogCapture log;
    const YAML::Node written = Templates::Write(root);
    // The written node holds plain values and ids, not pointers, so it can be inspected after the
    // tree is destroyed.
    Scene::TemplateSpace().DestroyImmediate(root);
    const YAML::Node fields = written["template"]["components"][0]["fields"];
    EXPECT_TRUE(fields["target"].IsNull());
    // The reference is compared with the id written on the component, so the test does not depend
    // on how ids are numbered.
    EXPECT_EQ(fields["peer"]["ref"].as<int>(),
              written["template"]["components"][0]["id"].as<int>());
    EXPECT_TRUE(
        log.Contains("Template 'Lonely': Tests.Assets.Mover on 'Lonely' refers to "
                     "something outside the template; written as null"));
}

}  // namespace
}  // namespace engine
