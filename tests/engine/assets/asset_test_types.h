/*
 * Supplies the data types, sample values and fixture class that the asset tests share. Fixture
 * files name the types by their registered strings, so RegisterAssetTestTypes has to run before a
 * file is loaded; AssetsTest does this in SetUp and then points the resource store at the fixture
 * folder. Reading and writing go through VisitFields, where the string given to Field is the
 * member's name in the file and the order of calls is the order of the output. Members left out of
 * VisitFields are bookkeeping for the tests and cannot be set from a file.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "support/scene_fixture.h"

// Types the fixture files under fixtures/assets/root name.
namespace engine::testing {

enum class Impact { Positive = 0, Negative = 1 };

// A plain record without a base class, nested in other types to test paths such as
// 'finish.candyTurnsCount'. The defaults matter: tests expect 3 turns when a file holds a bad
// value for that field.
struct Finish {
    float catchTime = 1.0f;
    int32_t candyTurnsCount = 3;
    glm::vec3 candyInHandRotation{0.0f};

    void VisitFields(FieldVisitor& v) {
        Field(v, "catchTime", catchTime);
        Field(v, "candyTurnsCount", candyTurnsCount);
        Field(v, "candyInHandRotation", candyInHandRotation);
    }
};

class Scheme : public DataAsset {
    FLOSS_OBJECT(Scheme, DataAsset, "Tests.Assets.Scheme")

public:
    Color sky = Color::White();
    Color fog = Color::Black();
    float fogDensity = 0.0f;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "sky", sky);
        Field(v, "fog", fog);
        Field(v, "fogDensity", fogDensity);
    }
};

class LevelInfo : public DataAsset {
    FLOSS_OBJECT(LevelInfo, DataAsset, "Tests.Assets.LevelInfo")

public:
    int32_t number = 0;
    // Files give a resource path for this pointer and the one below. Loading resolves it to the
    // instance cached in the store, so the pointer is not owned here and must not be used after
    // Resources::Clear.
    TemplateAsset* level = nullptr;
    Scheme* scheme = nullptr;
    std::vector<std::string> tags;
    Impact impact = Impact::Positive;
    // Not in the field list; it counts OnLoaded calls, so a test can check that one load makes
    // exactly one call.
    int loadedCalls = 0;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "number", number);
        Field(v, "level", level);
        Field(v, "scheme", scheme);
        Field(v, "tags", tags);
        Field(v, "impact", impact);
    }
    void OnLoaded() override { ++loadedCalls; }
};

// Two of these may refer to each other.
class Pair : public DataAsset {
    FLOSS_OBJECT(Pair, DataAsset, "Tests.Assets.Pair")

public:
    // With left pointing to right and right to left, loading one asks for the other while the
    // first is still being read, and both must end up with the cached instances.
    Pair* other = nullptr;
    std::string label;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "other", other);
        Field(v, "label", label);
    }
};

class AppSettings : public DataAsset {
    FLOSS_OBJECT(AppSettings, DataAsset, "Tests.Assets.AppSettings")

public:
    int32_t rateLevel = 0;
    Finish finish;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "rateLevel", rateLevel);
        Field(v, "finish", finish);
    }
};

// A component with references inside its template, an asset reference and a list.
class Mover : public Component {
    FLOSS_OBJECT(Mover, Component, "Tests.Assets.Mover")

public:
    float speed = 1.0f;
    Impact impact = Impact::Positive;
    // Weak references to scene objects are written as null or as {"ref": n}. Reading such a number
    // back takes a resolver that turns it into an object id.
    Weak<SceneObject> target;
    Weak<Mover> peer;
    std::vector<Weak<SceneObject>> waypoints;
    Scheme* scheme = nullptr;
    int createdCalls = 0;
    // Records what target pointed to at the moment OnObjectCreated ran, so a test can tell whether
    // references were already set by then. An empty target gives "(none)".
    std::string targetAtCreation;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "speed", speed);
        Field(v, "impact", impact);
        Field(v, "target", target);
        Field(v, "peer", peer);
        Field(v, "waypoints", waypoints);
        Field(v, "scheme", scheme);
    }
    void OnObjectCreated() override {
        ++createdCalls;
        targetAtCreation = target ? target->Name() : "(none)";
    }
};

class Marker : public Component {
    FLOSS_OBJECT(Marker, Component, "Tests.Assets.Marker")

public:
    std::string label;
    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "label", label);
    }
};

// Called from SetUp before each test, so the same types are registered again and again within one
// process.
inline void RegisterAssetTestTypes() {
    TypeRegistry::Register<Scheme>();
    TypeRegistry::Register<LevelInfo>();
    TypeRegistry::Register<Pair>();
    TypeRegistry::Register<AppSettings>();
    TypeRegistry::Register<Mover>();
    TypeRegistry::Register<Marker>();
}

// A live scene plus the resource store rooted at the fixture folder, emptied after each test.
class AssetsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        RegisterAssetTestTypes();
        Resources::SetRoot(FLOSS_TEST_FIXTURES "/assets/root");
    }
    void TearDown() override {
        // The store is emptied while the scene still exists, the reverse of the order in SetUp.
        Resources::Clear();
        SceneTest::TearDown();
    }
};

}  // namespace engine::testing

namespace engine::testing {

// A plain record with every kind of field.
struct Everything {
    bool flag = false;
    int32_t count = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    std::string text;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    // The glm constructor takes w first, so this is the identity rotation.
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
    Color color;
    Impact impact = Impact::Positive;
    Finish finish;
    std::vector<int32_t> numbers;
    std::vector<Finish> finishes;
    std::vector<std::vector<float>> grid;
    // std::vector<bool> packs its elements and cannot hand out a bool&, so code that visits list
    // elements by reference does not fit it; that makes it a case of its own.
    std::vector<bool> bits;
    Scheme* scheme = nullptr;

    void VisitFields(FieldVisitor& v) {
        Field(v, "flag", flag);
        Field(v, "count", count);
        Field(v, "big", big);
        Field(v, "ratio", ratio);
        Field(v, "precise", precise);
        Field(v, "text", text);
        Field(v, "v2", v2);
        Field(v, "v3", v3);
        Field(v, "v4", v4);
        Field(v, "q", q);
        Field(v, "color", color);
        Field(v, "impact", impact);
        Field(v, "finish", finish);
        Field(v, "numbers", numbers);
        Field(v, "finishes", finishes);
        Field(v, "grid", grid);
        Field(v, "bits", bits);
        Field(v, "scheme", scheme);
    }
};

// Picks values that expose a lossy conversion; the scheme pointer may be null and is stored as
// given.
inline Everything SampleEverything(Scheme* scheme) {
    Everything e;
    e.flag = true;
    e.count = -7;
    // Above 2147483647, so it is lost if a 64-bit field passes through 32 bits.
    e.big = 9000000000LL;
    // As a double this float is about 0.100000001490116, so output that widens it can be told from
    // the short form 0.1.
    e.ratio = 0.1f;
    e.precise = 1.0 / 3.0;
    e.text = "null";  // must stay text through YAML
    e.v2 = {1, 2};
    e.v3 = {1.5f, -2, 3};
    e.v4 = {1, 2, 3, 4};
    // The order is w, x, y, z, while JSON lists x, y, z, w: this value is written as [0.5, -0.5,
    // 0.5, 0.5].
    e.q = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    e.color = {0.25f, 0.5f, 0.75f, 1};
    e.impact = Impact::Negative;
    e.finish = {0.5f, 2, {0, 180, 0}};
    e.numbers = {3, 1, 2};
    e.finishes = {{1, 1, {1, 1, 1}}, {2, 2, {2, 2, 2}}};
    // The empty middle row checks that an empty inner list keeps its place.
    e.grid = {{1, 2}, {}, {3}};
    e.bits = {true, false, true};
    e.scheme = scheme;
    return e;
}

// Compares floats exactly, which suits values that were copied or read back, not computed ones.
inline bool operator==(const Finish& a, const Finish& b) {
    return a.catchTime == b.catchTime && a.candyTurnsCount == b.candyTurnsCount &&
           a.candyInHandRotation == b.candyInHandRotation;
}

}  // namespace engine::testing
