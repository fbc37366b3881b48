#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/assets/templates.h"
#include "engine/assets/yaml.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/debug_lines.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_types.h"
#include "game/effects/water_foam_creator.h"
#include "game/types.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using Application::WaterFoamCreator;
using engine::Color;
using engine::Mesh;
using engine::MeshFilter;
using glm::vec3;

// A mesh of the given vertices, one normal each, and triangles.
std::unique_ptr<Mesh> MakeMesh(const std::vector<vec3>& vertices, const std::vector<vec3>& normals,
                               const std::vector<int32_t>& triangles) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
    return mesh;
}

// A cube from -1 to 1 sharing its 8 corners, each with the normal pointing away from the middle.
// Cut at half height it crosses at the 4 upright edges and the 4 side faces' diagonals.
std::unique_ptr<Mesh> Cube() {
    std::vector<vec3> vertices;
    std::vector<vec3> normals;
    for (int i = 0; i < 8; ++i) {
        const vec3 v((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        vertices.push_back(v);
        normals.push_back(glm::normalize(v));
    }
    return MakeMesh(vertices, normals, {1, 3, 7, 1, 7, 5, 0, 2, 6, 0, 6, 4, 4, 6, 7, 4, 7, 5,
                                        0, 2, 3, 0, 3, 1, 2, 6, 7, 2, 7, 3, 0, 4, 5, 0, 5, 1});
}

class WaterFoamTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::DebugLines::Clear();
    }
    void TearDown() override {
        engine::Application::SetEditor(false);
        engine::DebugLines::Clear();
        SceneTest::TearDown();
    }

    // The creator on an inactive object (so creation has not generated yet), tracing `mesh`.
    WaterFoamCreator& Make(std::unique_ptr<Mesh> mesh) {
        mesh_ = std::move(mesh);
        reference_ = &ActiveScene().CreateObject("reference").AddComponent<MeshFilter>();
        reference_->SetSharedMesh(mesh_.get());
        result_ = &ActiveScene().CreateObject("result").AddComponent<MeshFilter>();
        foamObject_ = &ActiveScene().CreateObject("foam");
        foamObject_->SetActive(false);
        auto& foam = foamObject_->AddComponent<WaterFoamCreator>();
        foam.referenceMesh = reference_;
        foam.resultMesh = result_;
        return foam;
    }
    const Mesh& Result() const { return *result_->SharedMesh(); }
    // The waterline as the result holds it: inner (odd) vertices, in order.
    std::vector<vec3> Inner() const {
        std::vector<vec3> inner;
        const auto v = Result().Vertices();
        for (size_t i = 1; i + 1 < v.size(); i += 2) {
            inner.push_back(v[i]);
        }
        return inner;
    }

    std::unique_ptr<Mesh> mesh_;
    MeshFilter* reference_ = nullptr;
    MeshFilter* result_ = nullptr;
    engine::SceneObject* foamObject_ = nullptr;
};

void ExpectNear(const vec3& actual, const vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The ring's layout: pairs of outer (white) and inner (black) vertices facing up, quads between
// neighbours, the closing quad back to the first pair, and one unused vertex and triangle left
// at zero.
void ExpectRingLayout(const Mesh& mesh, size_t n) {
    ASSERT_EQ(mesh.Vertices().size(), 2 * n + 1);
    ASSERT_EQ(mesh.Normals().size(), 2 * n + 1);
    ASSERT_EQ(mesh.Colors().size(), 2 * n + 1);
    ASSERT_EQ(mesh.Indices().size(), 3 * (2 * n + 1));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(mesh.Colors()[2 * i], Color(1, 1, 1, 1)) << i;
        EXPECT_EQ(mesh.Colors()[2 * i + 1], Color(0, 0, 0, 1)) << i;
        EXPECT_EQ(mesh.Normals()[2 * i], vec3(0, 1, 0)) << i;
        EXPECT_EQ(mesh.Normals()[2 * i + 1], vec3(0, 1, 0)) << i;
    }
    EXPECT_EQ(mesh.Vertices()[2 * n], vec3(0.0f));
    EXPECT_EQ(mesh.Colors()[2 * n], Color(0, 0, 0, 0));
    const auto t = mesh.Indices();
    const auto at = [](size_t v) { return static_cast<int32_t>(v); };
    for (size_t i = 0; i + 1 < n; ++i) {
        const std::vector<int32_t> quad(t.begin() + at(6 * i), t.begin() + at(6 * i + 6));
        EXPECT_EQ(quad, (std::vector<int32_t>{at(2 * i), at(2 * i + 1), at(2 * i + 2),
                                              at(2 * i + 2), at(2 * i + 1), at(2 * i + 3)}))
            << "quad " << i;
    }
    const size_t last = n - 1;
    const std::vector<int32_t> closing(t.begin() + at(6 * last), t.end());
    EXPECT_EQ(closing, (std::vector<int32_t>{at(2 * last), 1, 0, at(2 * last), at(2 * last + 1), 1,
                                             0, 0, 0}));
}

// The cube lifted by 0.5 and cut at 0.5: the crossings of the upright edges and of the
// diagonals, each met by two triangles, merge into 8 points; ordered by proximity they walk
// round the square one unit at a time, back to the first. The strip lies in the result's own
// space and reaches outwards, away from the cube's axis, by extendLength.
TEST_F(WaterFoamTest, CubeAcrossThePlaneGivesAClosedSquareWaterline) {
    WaterFoamCreator& foam = Make(Cube());
    reference_->GetTransform().SetPosition({0, 0.5f, 0});
    result_->GetTransform().SetPosition({10, 0, 0});
    foam.waterPlaneShift = 0.5f;
    foam.extendLength = 0.25f;
    foam.proximitySort = true;
    foam.Generate();

    ExpectRingLayout(Result(), 8);
    const std::vector<vec3> inner = Inner();
    ASSERT_EQ(inner.size(), 8u);
    for (size_t i = 0; i < inner.size(); ++i) {
        const vec3 world = inner[i] + vec3(10, 0, 0);
        EXPECT_NEAR(world.y, 0.5f, 1e-6f);
        EXPECT_NEAR(std::max(std::abs(world.x), std::abs(world.z)), 1.0f, 1e-6f)
            << "on the cube's side";
        EXPECT_NEAR(glm::distance(inner[i], inner[(i + 1) % inner.size()]), 1.0f, 1e-5f)
            << "neighbours " << i;
        const vec3 away = glm::normalize(vec3(world.x, 0, world.z));
        ExpectNear(Result().Vertices()[2 * i], inner[i] + away * 0.25f, "outer vertex");
    }
}

// A result showing a shared mesh gets one of its own: the asset is not written over.
TEST_F(WaterFoamTest, SharedResultMeshIsLeftAsItWas) {
    WaterFoamCreator& foam = Make(Cube());
    const auto shared = Cube();
    result_->SetSharedMesh(shared.get());
    foam.Generate();
    EXPECT_EQ(shared->VertexCount(), 8);
    EXPECT_TRUE(result_->HasOwnMesh());
    EXPECT_EQ(Result().VertexCount(), 2 * 8 + 1);
}

// Where the plane cuts the cube, if at all: wholly above or below there is nothing to trace
// and the result is empty; a previous strip does not stay.
TEST_F(WaterFoamTest, PlaneHeightDecidesWhetherThereIsAWaterline) {
    struct Case {
        const char* name;
        float shift;
        size_t points;
    };
    for (const Case& c : {Case{"below the cube", -5.0f, 0}, Case{"above the cube", 5.0f, 0},
                          Case{"through the middle", 0.0f, 8}}) {
        SCOPED_TRACE(c.name);
        ActiveScene().Clear();
        WaterFoamCreator& foam = Make(Cube());
        foam.Generate();  // at 0 first: something to clear
        foam.waterPlaneShift = c.shift;
        foam.Generate();
        EXPECT_EQ(Result().VertexCount(), c.points == 0 ? 0 : static_cast<int>(2 * c.points + 1));
        EXPECT_TRUE(Result().Indices().empty() == (c.points == 0));
    }
}

// A triangle with a corner on the plane: the edge starting there crosses nowhere (t = 0), the
// edge ending there crosses at it (t is the whole edge). One crossing alone still makes a ring:
// the closing quad folds onto the first pair. A normal that was upright has no sideways part,
// so its outer vertex stays on the waterline.
TEST_F(WaterFoamTest, CornerOnThePlaneAndSingleCrossings) {
    struct Case {
        const char* name;
        std::vector<vec3> vertices;
        vec3 normal;
        std::vector<vec3> inner;
        vec3 outward;  // outer minus inner of every point, extendLength 1
    };
    const std::vector<Case> cases = {
        {"corner on the plane, other corners either side",
         {{0, 0, 0}, {1, -1, 0}, {0, 1, 0}},
         {0, 0, -1},
         {{0.5f, 0, 0}, {0, 0, 0}},
         {0, 0, -1}},
        {"corner on the plane, other corners above",
         {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {2, 0, 0},
         {{0, 0, 0}},
         {1, 0, 0}},
        {"single crossing with an upright normal",
         {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 0},
         {{0, 0, 0}},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveScene().Clear();
        WaterFoamCreator& foam =
            Make(MakeMesh(c.vertices, std::vector<vec3>(3, c.normal), {0, 1, 2}));
        foam.Generate();
        ExpectRingLayout(Result(), c.inner.size());
        const std::vector<vec3> inner = Inner();
        ASSERT_EQ(inner.size(), c.inner.size());
        for (size_t i = 0; i < inner.size(); ++i) {
            ExpectNear(inner[i], c.inner[i], "inner vertex");
            ExpectNear(Result().Vertices()[2 * i], c.inner[i] + c.outward, "outer vertex");
        }
    }
}

// The orderings bring one of the later points next to the first: the nearest, the one whose
// normal turns least from the first's, or the one beating the best so far in both at once.
// Each crossing here comes from a needle (a triangle with two corners alike) through the plane.
TEST_F(WaterFoamTest, OrderingsChooseTheNextPointByDistanceAngleOrBoth) {
    struct Needle {
        vec3 at;
        float degrees;  // of its normal from +x about the vertical
    };
    // After the first: squared distances 9, 16, 4, 1 and angles 45, 0, 10, 90.
    const std::vector<Needle> needles = {
        {{0, 0, 0}, 0}, {{0, 0, 3}, 45}, {{0, 0, -4}, 0}, {{-2, 0, 0}, 10}, {{0, 0, 1}, 90}};
    std::vector<vec3> vertices;
    std::vector<vec3> normals;
    std::vector<int32_t> triangles;
    for (const Needle& n : needles) {
        const auto first = static_cast<int32_t>(vertices.size());
        vertices.insert(vertices.end(), {n.at - vec3(0, 1, 0), n.at + vec3(0, 1, 0)});
        const vec3 normal = WaterFoamCreator::RotateAboutUp({1, 0, 0}, n.degrees);
        normals.insert(normals.end(), {normal, normal});
        triangles.insert(triangles.end(), {first, first + 1, first + 1});
    }
    struct Case {
        const char* name;
        void (*choose)(WaterFoamCreator&);
        vec3 second;
    };
    const Case cases[] = {
        {"as crossed", [](WaterFoamCreator&) {}, {0, 0, 3}},
        {"proximitySort", [](WaterFoamCreator& f) { f.proximitySort = true; }, {0, 0, 1}},
        {"dotSort", [](WaterFoamCreator& f) { f.dotSort = true; }, {0, 0, -4}},
        {"proxinityAndDotSort",
         [](WaterFoamCreator& f) { f.proxinityAndDotSort = true; },
         {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveScene().Clear();
        WaterFoamCreator& foam = Make(MakeMesh(vertices, normals, triangles));
        c.choose(foam);
        foam.Generate();
        const std::vector<vec3> inner = Inner();
        ASSERT_EQ(inner.size(), needles.size());
        ExpectNear(inner[0], vec3(0.0f), "the first stays first");
        ExpectNear(inner[1], c.second, "next to it");
    }
}

// The ring of generation times: the statistics wait for a full ring and then cover exactly
// the last hundred times (the slot of the first one written over by the 101st).
TEST_F(WaterFoamTest, TimingRingFillsThenGivesMinimumAverageAndMaximum) {
    WaterFoamCreator& foam = Make(Cube());
    ASSERT_EQ(foam.timeStatlog.size(), 100u);
    std::fill(foam.timeStatlog.begin(), foam.timeStatlog.end(), 1e6f);
    foam.Generate();
    EXPECT_EQ(foam.timeStatCursor, 1);
    EXPECT_LT(foam.timeStatlog[0], 1e6f);
    EXPECT_EQ(foam.timeStatlog[1], 1e6f) << "one slot per generation";
    for (int i = 1; i < 100; ++i) {
        foam.Generate();
    }
    EXPECT_EQ(foam.timeStatCursor, 100);
    EXPECT_EQ(foam.timeStat, vec3(0.0f)) << "zero for the first hundred";
    EXPECT_LT(*std::max_element(foam.timeStatlog.begin(), foam.timeStatlog.end()), 1e6f);

    foam.timeStatlog[50] = 7000.0f;  // stands out, so the maximum is known
    foam.Generate();
    EXPECT_EQ(foam.timeStatCursor, 101);
    float sum = 0.0f;
    for (float t : foam.timeStatlog) {
        EXPECT_GE(t, 0.0f);
        sum += t;
    }
    EXPECT_EQ(foam.timeStat.x, *std::min_element(foam.timeStatlog.begin(), foam.timeStatlog.end()));
    EXPECT_FLOAT_EQ(foam.timeStat.y, sum / 100.0f);
    EXPECT_EQ(foam.timeStat.z, 7000.0f);
}

// What cannot be traced is refused naming the creator and the reason, before the result is
// touched: a strip from before stays.
TEST_F(WaterFoamTest, MissingInputsAreRefusedAndTheResultKept) {
    struct Case {
        const char* name;
        void (*spoil)(WaterFoamCreator&, MeshFilter& reference);
        const char* message;
    };
    const Case cases[] = {
        {"no reference", [](WaterFoamCreator& f, MeshFilter&) { f.referenceMesh = nullptr; },
         "WaterFoamCreator on 'foam': referenceMesh is not set"},
        {"no result", [](WaterFoamCreator& f, MeshFilter&) { f.resultMesh = nullptr; },
         "WaterFoamCreator on 'foam': resultMesh is not set"},
        {"reference without a mesh",
         [](WaterFoamCreator&, MeshFilter& r) { r.SetSharedMesh(nullptr); },
         "WaterFoamCreator on 'foam': the referenceMesh 'reference' has no mesh"},
        {"mesh without normals",
         [](WaterFoamCreator&, MeshFilter& r) { r.GetMesh().SetNormals(std::vector<vec3>{}); },
         "WaterFoamCreator on 'foam': the mesh of 'reference' has 0 normals for 8 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveScene().Clear();
        WaterFoamCreator& foam = Make(Cube());
        foam.Generate();
        c.spoil(foam, *reference_);
        try {
            foam.Generate();
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(Result().VertexCount(), 17) << "the strip from before";
        EXPECT_EQ(foam.timeStatCursor, 1) << "only the good generation is timed";
    }
}

// A threshold every normal passes would add fan points for ever; each pass stops after its
// 1001 steps, each of which added one.
TEST_F(WaterFoamTest, CornerFansStopAfterTheirLastStep) {
    WaterFoamCreator& foam = Make(
        MakeMesh({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, std::vector<vec3>(3, {1, 0, 0}), {0, 1, 2}));
    foam.sharpAngleTreshold = -2.0f;
    foam.Generate();
    EXPECT_EQ(Result().VertexCount(), 2 * (1 + 1001 + 1001) + 1);
    EXPECT_TRUE(Result().IsDrawable());
}

// A sharp turn: two crossings, (0,0,0) then (0.5,0,0), both with normals along +x, so the way
// into the second (and, closing the line, out of it back to the first) runs along its normal.
// The forward pass puts copies turned by +sharpAngleStep before it until a turned normal leans
// along the way no more than the threshold allows; the backward pass does the same after it,
// turning the other way. The default threshold of 1 adds nothing.
TEST_F(WaterFoamTest, SharpTurnGetsFansOfTurnedNormalsOnBothSides) {
    struct Case {
        float threshold;
        std::vector<float> degrees;  // of each point's normal from +x about the vertical
    };
    const std::vector<Case> cases = {
        {1.0f, {0, 0}},
        {0.9f, {0, 30, 20, 10, 0, -10, -20, -30}},
        {0.55f, {0, 60, 50, 40, 30, 20, 10, 0, -10, -20, -30, -40, -50, -60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        ActiveScene().Clear();
        WaterFoamCreator& foam = Make(MakeMesh({{0, 0, 0}, {1, -1, 0}, {0, 1, 0}},
                                               std::vector<vec3>(3, {1, 0, 0}), {2, 0, 1}));
        foam.sharpAngleTreshold = c.threshold;
        foam.sharpAngleStep = 10.0f;
        foam.Generate();
        const std::vector<vec3> inner = Inner();
        ASSERT_EQ(inner.size(), c.degrees.size());
        for (size_t i = 0; i < inner.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectNear(inner[i], i == 0 ? vec3(0.0f) : vec3(0.5f, 0, 0), "inner vertex");
            const vec3 outward = WaterFoamCreator::RotateAboutUp({1, 0, 0}, c.degrees[i]);
            ExpectNear(Result().Vertices()[2 * i], inner[i] + outward, "outer vertex");
        }
    }
}

// The triggers: creation generates once; edits only with updateOnChange; frames only with
// alwaysUpdate inside an editor. A failing trigger is logged, not thrown.
TEST_F(WaterFoamTest, TriggersGenerateWhenTheyShould) {
    WaterFoamCreator& foam = Make(Cube());
    foamObject_->SetActive(true);
    EXPECT_EQ(foam.timeStatCursor, 1) << "created";
    EXPECT_EQ(Result().VertexCount(), 17);

    foam.OnEdited();
    EXPECT_EQ(foam.timeStatCursor, 1) << "edited without updateOnChange";
    foam.updateOnChange = true;
    foam.OnEdited();
    EXPECT_EQ(foam.timeStatCursor, 2) << "edited with updateOnChange";

    foam.alwaysUpdate = true;
    Frame();
    EXPECT_EQ(foam.timeStatCursor, 2) << "a frame outside an editor";
    engine::Application::SetEditor(true);
    Frame();
    Frame();
    EXPECT_EQ(foam.timeStatCursor, 4) << "frames in an editor";

    std::vector<std::string> errors;
    const int token = engine::Log::AddListener([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    foam.referenceMesh = nullptr;
    Frame();
    engine::Log::RemoveListener(token);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("referenceMesh is not set"), std::string::npos) << errors[0];
}

// The waterline as debug lines, only when asked for: a red ray along each point's normal and a
// blue segment to the next point, the last one back to the first.
TEST_F(WaterFoamTest, DebugLinesShowTheWaterlineOnlyWhenAskedFor) {
    WaterFoamCreator& foam = Make(
        MakeMesh({{0, 0, 0}, {1, -1, 0}, {0, 1, 0}}, std::vector<vec3>(3, {0, 0, -1}), {0, 1, 2}));
    foam.Generate();
    EXPECT_TRUE(engine::DebugLines::Lines().empty());
    foam.DebugLine({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(engine::DebugLines::Lines().empty());

    foam.drawDebugGizmo = true;
    foam.Generate();
    const Color red(1, 0, 0, 1);
    const Color blue(0, 0, 1, 1);
    const std::vector<engine::DebugLines::Line> expected = {
        {{0.5f, 0, 0}, {0.5f, 0, -1}, red},
        {{0.5f, 0, 0}, {0, 0, 0}, blue},
        {{0, 0, 0}, {0, 0, -1}, red},
        {{0, 0, 0}, {0.5f, 0, 0}, blue},
    };
    const auto lines = engine::DebugLines::Lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(lines[i].start, expected[i].start, "start");
        ExpectNear(lines[i].end, expected[i].end, "end");
        EXPECT_EQ(lines[i].color, expected[i].color);
    }
    engine::DebugLines::Clear();
    foam.DebugRay({1, 2, 3}, {0, 1, 0});
    ASSERT_EQ(engine::DebugLines::Lines().size(), 1u);
    EXPECT_EQ(engine::DebugLines::Lines()[0].end, vec3(1, 3, 3));
    EXPECT_EQ(engine::DebugLines::Lines()[0].color, Color::White()) << "white unless told";
}

// Templates set every setting and link both meshes; the copy generates when it is made.
TEST_F(WaterFoamTest, TemplateSetsTheFieldsAndTheCopyGeneratesOnCreation) {
    engine::RegisterRenderTypes();
    Application::RegisterGameTypes();
    YAML::Node node;
    ASSERT_TRUE(engine::Yaml::Parse(R"(
name: Support
components:
  - type: Engine.MeshFilter
    id: 2
children:
  - name: Foam
    components:
      - type: Engine.MeshFilter
        id: 3
      - type: Quoriel.Application.WaterFoamCreator
        fields:
          referenceMesh: {ref: 2}
          resultMesh: {ref: 3}
          waterPlaneOrientation: [0, 2, 0]
          waterPlaneShift: 0.5
          extendLength: 0.3
          minDistanceBetweenVertices: 0.02
          proximitySort: true
          sharpAngleTreshold: 1.5
          sharpAngleStep: 15
          trimInnerPointsTreshold: 2
)",
                                    node));
    engine::ReadOptions strict;
    strict.strict = true;
    engine::SceneObject* tree = engine::Templates::Build(node, strict);
    ASSERT_NE(tree, nullptr);
    const auto cube = Cube();
    tree->GetComponent<MeshFilter>()->SetSharedMesh(cube.get());
    engine::SceneObject& copy = engine::Instantiate(*tree);
    auto* foam = copy.GetTransform().Find("Foam")->Object().GetComponent<WaterFoamCreator>();
    ASSERT_NE(foam, nullptr);
    EXPECT_EQ(foam->referenceMesh.Get(), copy.GetComponent<MeshFilter>());
    EXPECT_EQ(foam->waterPlaneOrientation, vec3(0, 2, 0));
    EXPECT_EQ(foam->extendLength, 0.3f);
    EXPECT_EQ(foam->minDistanceBetweenVertices, 0.02f);
    EXPECT_TRUE(foam->proximitySort);
    EXPECT_EQ(foam->sharpAngleTreshold, 1.5f);
    EXPECT_EQ(foam->sharpAngleStep, 15.0f);
    EXPECT_EQ(foam->trimInnerPointsTreshold, 2.0f);
    EXPECT_EQ(foam->timeStatCursor, 1) << "generated once on creation";
    const Mesh* strip = foam->resultMesh.Get()->SharedMesh();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->VertexCount(), 17) << "the cube cut at 0.5 through a plane facing up";
    engine::DestroyImmediate(copy);
    engine::DestroyImmediate(*tree);
}

}  // namespace
}  // namespace Quoriel
