/*
 * Tests the particle system by stepping it with Simulate and reading its particles directly, so
 * that exact counts, ages and positions can be checked without drawing. Most tests take a silent
 * system from MakeSystem, switch on the one module they are about, and produce particles with
 * Emit, a burst or a rate. Emit works at once, whereas bursts and rates need Play followed by
 * steps. The shared random generator is seeded before each test, which keeps the checks on random
 * picks repeatable. Later tests also cover force fields, world bounds, drawn texture corners and
 * allocations per step.
 */
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>

#include "engine/core/random.h"
#include "engine/particles/particle_system_force_field.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/particles/particle_types.h"
#include "engine/render/dynamic_geometry.h"
#include "engine/render/mesh.h"
#include "engine/render/render_view.h"
#include "support/allocation_counter.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

class ParticleSystemTest : public testing::SceneTest {
protected:
    // The particle types are registered before a test adds any of the components. The fixed seed
    // makes random picks the same in each run, so the limits on their spread cannot fail by
    // chance.
    void SetUp() override {
        SceneTest::SetUp();
        RegisterParticleTypes();
        Random::InitState(7);
    }
    // A system that does not start by itself, with long-lived, motionless particles.
    ParticleSystem& MakeSystem(const char* name = "particles") {
        SceneObject& o = ActiveScene().CreateObject(name);
        auto& s = o.AddComponent<ParticleSystem>();
        // A newly added system is already playing, so it is stopped and emptied before its
        // settings change. With the rate at 0, particles come only from what a test asks for, and
        // a life of 100 s outlasts the steps taken here.
        s.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        s.Main().playOnAwake = false;
        s.Main().startLifetime = 100.0f;
        s.Main().startSpeed = 0.0f;
        s.Emission().rateOverTime = 0.0f;
        return s;
    }
};

TEST_F(ParticleSystemTest, AddingASystemGivesItARendererAndPlaysOnAwake) {
    SceneObject& o = ActiveScene().CreateObject("fx");
    auto& s = o.AddComponent<ParticleSystem>();
    EXPECT_NE(o.GetComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_TRUE(s.IsEmitting());
    // The defaults emit 10 a second.
    for (int i = 0; i < 60; ++i) {
        Frame(1.0f / 60.0f);
    }
    // Sixty frames make one second, hence 10 particles; the slack of one allows for rounding in
    // the summed frame times.
    EXPECT_NEAR(s.ParticleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, RateOverTimeEmitsItsShareOfEachStep) {
    ParticleSystem& s = MakeSystem();
    s.Emission().rateOverTime = 8.0f;
    s.Play();
    for (int i = 0; i < 8; ++i) {
        // 8 a second over 0.125 s is exactly one particle per step. Both numbers are exact in
        // binary, so no rounding can shift a particle into the next step.
        s.Simulate(0.125f);
        EXPECT_EQ(s.ParticleCount(), i + 1);
    }
    s.Emission().enabled = false;
    s.Simulate(1.0f);
    EXPECT_EQ(s.ParticleCount(), 8);  // no new ones; the old ones live on
    s.Emission().enabled = true;
    // Two constants ask for a random rate between them; as both are 4, half a second gives exactly
    // 2 more. The second spent with emission off is not made up for.
    s.Emission().rateOverTime = MinMaxCurve(4.0f, 4.0f);
    s.Simulate(0.5f);
    EXPECT_EQ(s.ParticleCount(), 10);
}

TEST_F(ParticleSystemTest, BurstsFireWhenTheCycleReachesThemAndAgainEachLoop) {
    ParticleSystem& s = MakeSystem();
    s.Main().duration = 1.0f;
    s.Emission().bursts = {{0.0f, 30}, {0.5f, 5}};
    s.Play();
    // A burst fires in the step that starts at its time, not in the one that ends there: the
    // second step ends at 0.5 with 30 particles, and the third brings 35. The fifth step starts
    // the next cycle and adds 30 again.
    const int expected[] = {30, 30, 35, 35, 65, 65, 70};
    for (int count : expected) {
        s.Simulate(0.25f);
        EXPECT_EQ(s.ParticleCount(), count) << "at " << s.Time();
    }
    // The store never grows past its size.
    s.Main().maxParticles = 80;
    // These steps cover two more cycles, which would bring 70 particles up to 140 without the
    // limit.
    for (int i = 0; i < 8; ++i) {
        s.Simulate(0.25f);
    }
    EXPECT_EQ(s.ParticleCount(), 80);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifeAndASingleRunEnds) {
    ParticleSystem& s = MakeSystem();
    s.Main().looping = false;
    s.Main().duration = 1.0f;
    s.Main().startLifetime = 0.5f;
    s.Emission().bursts = {{0.0f, 10}};
    s.Play();
    s.Simulate(0.25f);
    EXPECT_EQ(s.ParticleCount(), 10);
    // A new particle is not aged by the step that emits it. The next two steps take it to 0.25 and
    // then 0.5, where its life ends.
    EXPECT_NEAR(s.Particles()[0].age, 0.0f, 1e-6f);  // born this step
    s.Simulate(0.25f);
    s.Simulate(0.25f);
    EXPECT_EQ(s.ParticleCount(), 0);
    EXPECT_TRUE(s.IsPlaying());  // the cycle is not over yet
    // This takes the time from 0.75 past the duration of 1. Without looping the system stops, and
    // with no particles left it is no longer alive either.
    s.Simulate(0.5f);
    EXPECT_FALSE(s.IsEmitting());
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FALSE(s.IsAlive());
}

TEST_F(ParticleSystemTest, StoppingKeepsOrClearsTheParticlesAndPlayingRestarts) {
    ParticleSystem& s = MakeSystem();
    s.Emission().bursts = {{0.0f, 5}};
    s.Play();
    s.Simulate(0.1f);
    // Called without arguments, Stop ends only the emission; the living particles stay.
    s.Stop();
    EXPECT_FALSE(s.IsEmitting());
    EXPECT_TRUE(s.IsAlive());
    EXPECT_EQ(s.ParticleCount(), 5);
    s.Simulate(0.1f);
    EXPECT_EQ(s.ParticleCount(), 5);
    s.Play();  // a new cycle: the burst at 0 fires again
    s.Simulate(0.1f);
    EXPECT_EQ(s.ParticleCount(), 10);
    s.Pause();
    s.Simulate(1.0f);
    // The last Play began again at 0 and one step of 0.1 followed. The paused step of a whole
    // second adds nothing.
    EXPECT_FLOAT_EQ(s.Time(), 0.1f);
    // From a pause Play carries on, whereas after Stop it starts a new cycle.
    s.Play();
    EXPECT_FALSE(s.IsPaused());
    s.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(s.ParticleCount(), 0);
    EXPECT_FALSE(s.IsAlive());
}

TEST_F(ParticleSystemTest, PlayAndStopReachTheChildren) {
    ParticleSystem& parent = MakeSystem("parent");
    SceneObject& child = ActiveScene().CreateObject("child", &parent.GetTransform());
    auto& inner = child.AddComponent<ParticleSystem>();
    // Adding the component has already started it. Without this stop, the check after the parent's
    // Play would pass even if Play never reached the child.
    inner.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    parent.Play();
    EXPECT_TRUE(inner.IsPlaying());
    parent.Stop();
    EXPECT_FALSE(inner.IsEmitting());
    // Passing false limits the call to this system, so the child stays stopped.
    parent.Play(false);
    EXPECT_TRUE(parent.IsEmitting());
    EXPECT_FALSE(inner.IsEmitting());
}

// One row of the shape test: `setUp` configures the shape before anything is emitted, and `check`
// is then called for each particle.
struct ShapeCase {
    const char* name;
    std::function<void(ParticleSystem::ShapeModule&)> setUp;
    // Checks one particle's start position and direction of travel.
    std::function<void(const glm::vec3& position, const glm::vec3& direction)> check;
};

// WithParamInterface adds GetParam to the existing fixture; TestWithParam would bring in a second
// testing::Test base.
class ParticleShapeTest : public ParticleSystemTest,
                          public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ParticleShapeTest, ParticlesStartInsideTheShapeMovingAsItSends) {
    // Static, so that the mesh is built once for all cases and the pointer given to the shape
    // outlives the scene. The half sizes are 1, 2 and 3, which the mesh case relies on.
    static const auto mesh = Mesh::CreateBox({2, 4, 6});
    ParticleSystem& s = MakeSystem();
    // At speed 1 the velocity has unit length, so it can be passed to `check` as the direction.
    s.Main().startSpeed = 1.0f;
    s.Shape().mesh = mesh.get();
    GetParam().setUp(s.Shape());
    // No step follows, so the positions are those the shape gave out.
    s.Emit(300);
    ASSERT_EQ(s.ParticleCount(), 300);
    for (const Particle& p : s.Particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-4f);
        GetParam().check(p.position, p.velocity);
    }
}

// Slack for rounding; checks that normalise or divide use a wider 1e-3.
constexpr float kEps = 1e-4f;

INSTANTIATE_TEST_SUITE_P(
    Shapes, ParticleShapeTest,
    ::testing::Values(
        ShapeCase{"sphere",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::Sphere;
                      s.radius = 2.0f;
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      EXPECT_LE(glm::length(p), 2.0f + kEps);
                      // Two unit vectors have a dot product of 1 only when they point the same
                      // way, so each particle leaves straight away from the centre.
                      EXPECT_NEAR(glm::dot(glm::normalize(p), d), 1.0f, 1e-3f);  // outwards
                  }},
        ShapeCase{
            "sphere surface",
            [](auto& s) {
                s.shapeType = ParticleSystemShapeType::Sphere;
                s.radius = 2.0f;
                // With no thickness, particles start on the surface only rather than throughout
                // the volume.
                s.radiusThickness = 0.0f;
            },
            [](const glm::vec3& p, const glm::vec3&) { EXPECT_NEAR(glm::length(p), 2.0f, 1e-3f); }},
        ShapeCase{"hemisphere",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::Hemisphere;
                      s.radius = 1.0f;
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      EXPECT_GE(p.z, -kEps);
                      EXPECT_GE(d.z, -kEps);
                      EXPECT_LE(glm::length(p), 1.0f + kEps);
                  }},
        ShapeCase{"straight cone",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::Cone;
                      s.radius = 0.5f;
                      s.angle = 0.0f;
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      // A plain cone emits from its base disc at z = 0, whereas the volume variant
                      // below also starts particles along its length.
                      EXPECT_NEAR(p.z, 0.0f, kEps);
                      EXPECT_LE(glm::length(p), 0.5f + kEps);
                      EXPECT_NEAR(d.z, 1.0f, kEps);
                  }},
        ShapeCase{"cone volume",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::ConeVolume;
                      s.radius = 0.5f;
                      s.angle = 30.0f;
                      s.length = 3.0f;
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      EXPECT_GE(p.z, -kEps);
                      EXPECT_LE(p.z, 3.0f + kEps);
                      // Leaning out by at most the angle.
                      EXPECT_GE(d.z, std::cos(glm::radians(30.0f)) - kEps);
                  }},
        ShapeCase{"edge",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::SingleSidedEdge;
                      s.radius = 3.0f;
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      // The radius is half the edge's length: it runs along X from -3 to 3, and
                      // particles leave towards +Y.
                      EXPECT_LE(std::abs(p.x), 3.0f + kEps);
                      EXPECT_NEAR(p.y, 0.0f, kEps);
                      EXPECT_NEAR(p.z, 0.0f, kEps);
                      EXPECT_NEAR(d.y, 1.0f, kEps);
                  }},
        ShapeCase{"mesh", [](auto& s) { s.shapeType = ParticleSystemShapeType::Mesh; },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      // On the box's surface, leaving along its face normal.
                      const glm::vec3 q = glm::abs(p) / glm::vec3(1, 2, 3);
                      // After dividing by the half sizes, a point on a face has a largest
                      // component of 1; points inside the box stay below it.
                      EXPECT_NEAR(std::max(q.x, std::max(q.y, q.z)), 1.0f, 1e-3f);
                      // For a unit vector this sum is 1 only along an axis; any slanted direction
                      // gives more.
                      EXPECT_NEAR(std::abs(d.x) + std::abs(d.y) + std::abs(d.z), 1.0f, 1e-3f);
                  }},
        ShapeCase{"moved and turned",
                  [](auto& s) {
                      s.shapeType = ParticleSystemShapeType::Cone;
                      s.angle = 0.0f;
                      // With radius and angle both 0 there is just one possible start point and
                      // one direction, which shows the shape's own position and rotation by
                      // themselves.
                      s.radius = 0.0f;
                      s.position = {0, 1, 0};
                      s.rotation = {-90, 0, 0};  // +Z turned to +Y
                  },
                  [](const glm::vec3& p, const glm::vec3& d) {
                      EXPECT_NEAR(glm::distance(p, glm::vec3(0, 1, 0)), 0.0f, kEps);
                      EXPECT_NEAR(d.y, 1.0f, kEps);
                  }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces in the case
        // names are replaced.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheStartValuesOverLife) {
    ParticleSystem& s = MakeSystem();
    s.Main().startLifetime = 2.0f;
    s.Main().startColor = Color(1, 0.5f, 0, 1);
    s.Main().startSize = 2.0f;
    s.ColorOverLifetime().enabled = true;
    s.ColorOverLifetime().color.mode = MinMaxGradient::Mode::Gradient;
    // Alpha falls from 1 to 0 over the life; no colour keys are set, so green should keep its
    // start value.
    s.ColorOverLifetime().color.gradient.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    s.SizeOverLifetime().enabled = true;
    s.SizeOverLifetime().size.mode = MinMaxCurve::Mode::Curve;
    s.SizeOverLifetime().size.curve.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    s.Emit(1);
    EXPECT_EQ(s.Particles()[0].color, Color(1, 0.5f, 0, 1));
    s.Simulate(1.0f);  // half its life
    const Particle& p = s.Particles()[0];
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-5f);
    // The curve scales the start size: 2 times 0.5 at half the life.
    EXPECT_NEAR(p.size, 1.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, TwoColourStartsPickBetweenThem) {
    ParticleSystem& s = MakeSystem();
    s.Main().startColor = MinMaxGradient(Color(0, 0, 0, 1), Color(1, 1, 1, 1));
    s.Emit(50);
    float lo = 1.0f;
    float hi = 0.0f;
    for (const Particle& p : s.Particles()) {
        // Equal channels show that one random pick blends the whole colour; a pick per channel
        // would give other hues than grey.
        EXPECT_FLOAT_EQ(p.color.r, p.color.g);
        lo = std::min(lo, p.color.r);
        hi = std::max(hi, p.color.r);
    }
    // Fifty picks have to reach both ends of the range, which a fixed or averaged colour would
    // not.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
}

TEST_F(ParticleSystemTest, RandomColourStartsPickAlongTheGradient) {
    ParticleSystem& s = MakeSystem();
    // Each particle takes the colour at a random place on the gradient, rather than following it
    // over its life.
    s.Main().startColor.mode = MinMaxGradient::Mode::RandomColor;
    s.Main().startColor.gradient.colorKeys = {{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 1.0f}};
    s.Emit(50);
    float lo = 1.0f;
    float hi = 0.0f;
    for (const Particle& p : s.Particles()) {
        // On the gradient: red and blue share it out, nothing else shows.
        EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-5f);
        EXPECT_EQ(p.color.g, 0.0f);
        lo = std::min(lo, p.color.b);
        hi = std::max(hi, p.color.b);
    }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
}

TEST_F(ParticleSystemTest, SheetTilesAreReadRowByRowFromTheTopLeft) {
    struct Case {
        int nx, ny, frame;
        glm::vec4 rect;  // u0, v0, u1, v1 with v up
    };
    // Row 0 is at the top while v grows upwards, so tile 0 of a 2 x 2 sheet has v from 0.5 to 1.
    // Indices wrap both ways: tile 3 of two is tile 1, and -1 of four is tile 3, at the bottom
    // right.
    const Case cases[] = {
        {1, 1, 0, {0, 0, 1, 1}},       {2, 1, 0, {0, 0, 0.5f, 1}},
        {2, 1, 1, {0.5f, 0, 1, 1}},    {2, 1, 3, {0.5f, 0, 1, 1}},  // wraps
        {2, 2, 0, {0, 0.5f, 0.5f, 1}}, {2, 2, 1, {0.5f, 0.5f, 1, 1}},
        {2, 2, 2, {0, 0, 0.5f, 0.5f}}, {2, 2, -1, {0.5f, 0, 1, 0.5f}},
        {0, 0, 5, {0, 0, 1, 1}},  // no tiles set: the whole texture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << " x " << c.ny << ", tile " << c.frame);
        ParticleSystem::TextureSheetAnimationModule sheet;
        sheet.numTilesX = c.nx;
        sheet.numTilesY = c.ny;
        const glm::vec4 r = sheet.TileRect(c.frame);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r[i], c.rect[i], 1e-6f) << "component " << i;
        }
    }
}

TEST_F(ParticleSystemTest, ParticlesStepThroughTheSheetAndSpinOverTheirLife) {
    ParticleSystem& s = MakeSystem();
    s.Main().startLifetime = 1.0f;
    s.Main().startRotation = 30.0f;
    s.RotationOverLifetime().enabled = true;
    s.RotationOverLifetime().angularVelocity = 90.0f;
    auto& sheet = s.TextureSheetAnimation();
    sheet.enabled = true;
    sheet.numTilesX = 2;
    sheet.numTilesY = 2;
    sheet.frameOverTime.mode = MinMaxCurve::Mode::Curve;
    sheet.frameOverTime.curve.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    // The tile is the curve's value times cycles times tiles, wrapped at the tile count: at age
    // 0.55 that is 0.55 * 2 * 4 = 4.4, so tile 4, which wraps to 0.
    sheet.cycleCount = 2;
    s.Emit(1);
    EXPECT_EQ(s.Particles()[0].frame, 0);
    // Two passes through four tiles in one second: a tile every eighth of it.
    const struct {
        float age;
        int frame;
    } steps[] = {{0.1f, 0}, {0.2f, 1}, {0.3f, 2}, {0.45f, 3}, {0.55f, 0}, {0.9f, 3}};
    float age = 0.0f;
    for (const auto& step : steps) {
        // Simulate takes a time span, so only the difference from the previous age is passed.
        s.Simulate(step.age - age);
        age = step.age;
        const Particle& p = s.Particles()[0];
        EXPECT_EQ(p.frame, step.frame) << "at " << step.age;
        EXPECT_NEAR(p.rotation, 30.0f + 90.0f * step.age, 1e-3f) << "at " << step.age;
    }

    // The renderer draws each particle with its tile's corner of the texture.
    const glm::vec4 tile = sheet.TileRect(s.Particles()[0].frame);
    DynamicGeometry geometry;
    GeometryWriter out{geometry};
    s.Owner().GetComponent<ParticleSystemRenderer>()->WriteGeometry(RenderView{}, out);
    ASSERT_EQ(geometry.VertexCount(), 4u);
    // These start at the opposite ends of the 0 to 1 range, so the first vertex replaces them all.
    // The result is the box around the quad's texture coordinates.
    float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
    for (const DynamicVertex& v : geometry.Vertices()) {
        u0 = std::min(u0, v.uv.x);
        v0 = std::min(v0, v.uv.y);
        u1 = std::max(u1, v.uv.x);
        v1 = std::max(v1, v.uv.y);
    }
    EXPECT_EQ(glm::vec4(u0, v0, u1, v1), tile);
}

TEST_F(ParticleSystemTest, RandomStartTilesCoverTheSheetAndStayOnIt) {
    ParticleSystem& s = MakeSystem();
    auto& sheet = s.TextureSheetAnimation();
    sheet.enabled = true;
    sheet.numTilesX = 2;
    sheet.numTilesY = 2;
    // The upper end of the range is one past the last tile, so that each tile gets an equal share
    // of the picks; a result of 4 itself would be off the sheet.
    sheet.startFrame = MinMaxCurve(0.0f, 4.0f);
    s.Emit(200);
    int seen[4] = {};
    for (const Particle& p : s.Particles()) {
        // These are fatal checks because the frame is used as an array index just below.
        ASSERT_GE(p.frame, 0);
        ASSERT_LT(p.frame, 4);
        ++seen[p.frame];
    }
    for (int tile = 0; tile < 4; ++tile) {
        // An even spread gives about 50 particles for each tile, so 20 leaves ample room for
        // chance.
        EXPECT_GT(seen[tile], 20) << "tile " << tile;
    }
}

TEST_F(ParticleSystemTest, ForceFieldsPullOnlyBetweenTheirRangesAndOnlyWhenForcesAreOn) {
    SceneObject& f = ActiveScene().CreateObject("field");
    f.GetTransform().SetPosition({0, 0, 0});
    auto& field = f.AddComponent<ParticleSystemForceField>();
    field.SetStartRange(1.0f);
    field.SetEndRange(3.0f);
    field.SetGravity(2.0f);

    ParticleSystem& s = MakeSystem();
    s.Shape().shapeType = ParticleSystemShapeType::SingleSidedEdge;
    // An edge of no length starts each particle exactly at the system's position, which makes its
    // distance to the field known.
    s.Shape().radius = 0.0f;
    auto at = [&](const glm::vec3& p) {
        s.GetTransform().SetPosition(p);
        // Without clearing, the first particle would still be the one from the previous call.
        s.Clear();
        s.Emit(1);
        s.Simulate(0.5f);
        return s.Particles()[0].velocity;
    };
    EXPECT_EQ(at({2, 0, 0}), glm::vec3(0.0f));  // forces off
    s.ExternalForces().enabled = true;
    const glm::vec3 pulled = at({2, 0, 0});
    // Gravity of 2 over a step of 0.5 s gives a resting particle a speed of 1, here towards -X.
    EXPECT_NEAR(pulled.x, -1.0f, 1e-5f);  // 2 units per second squared towards the centre
    EXPECT_NEAR(pulled.y, 0.0f, 1e-5f);
    EXPECT_EQ(at({0.5f, 0, 0}), glm::vec3(0.0f));  // inside the start range
    EXPECT_EQ(at({4, 0, 0}), glm::vec3(0.0f));     // beyond the end range
    EXPECT_LT(at({3, 0, 0}).x, 0.0f);              // on its edge still pulled
    f.GetTransform().SetPosition({1, 0, 0});       // the field moved: read anew
    // 3.9 is 2.9 away from the moved field and so within its range of 3; from the old position it
    // would be out of reach.
    EXPECT_LT(at({3.9f, 0, 0}).x, 0.0f);
    f.GetTransform().SetPosition({0, 0, 0});
    field.SetEndRange(5.0f);
    EXPECT_LT(at({4, 0, 0}).x, 0.0f);
    field.SetEnabled(false);
    EXPECT_EQ(at({2, 0, 0}), glm::vec3(0.0f));
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheSystemAndWorldParticlesStay) {
    for (auto space :
         {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
        ParticleSystem& s = MakeSystem();
        s.Main().simulationSpace = space;
        s.Shape().shapeType = ParticleSystemShapeType::SingleSidedEdge;
        s.Shape().radius = 0.0f;
        s.GetTransform().SetPosition({1, 0, 0});
        s.Emit(1);
        // Moved after emitting: a local particle is stored relative to the system and follows it
        // to 5, while a world particle stays at 1. SimulationToWorld brings either kind to world
        // coordinates for the check.
        s.GetTransform().SetPosition({5, 0, 0});
        s.Simulate(0.1f);
        const glm::vec3 world =
            glm::vec3(s.SimulationToWorld() * glm::vec4(s.Particles()[0].position, 1.0f));
        EXPECT_FLOAT_EQ(world.x, space == ParticleSystemSimulationSpace::Local ? 5.0f : 1.0f);
        EXPECT_TRUE(s.WorldBounds().Contains(world));
    }
}

// The bounds are the tightest box around every particle alive after the step, the ones it
// emitted included, widened by half the largest size; with none left they sit on the system.
TEST_F(ParticleSystemTest, BoundsHoldExactlyTheParticlesAliveAfterEachStep) {
    for (auto space :
         {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
        ParticleSystem& s = MakeSystem();
        s.Main().simulationSpace = space;
        s.Main().startSpeed = MinMaxCurve(1.0f, 3.0f);
        s.Main().startSize = MinMaxCurve(0.5f, 2.0f);
        // Lives of 0.05 to 0.3 s within a run of 0.4 s mean that particles die while others are
        // born, so the box has to shrink as well as grow. At 200 a second, each step adds 4.
        s.Main().startLifetime = MinMaxCurve(0.05f, 0.3f);
        s.Shape().shapeType = ParticleSystemShapeType::Sphere;
        s.Emission().rateOverTime = 200.0f;
        s.GetTransform().SetPosition({2, 1, -3});
        // Turning the system makes local and world axes differ, so bounds taken in the wrong space
        // would not match.
        s.GetTransform().SetRotation(Transform::FromEuler({0, 40, 10}));
        s.Play(false);
        for (int step = 0; step < 20; ++step) {
            s.Simulate(0.02f);
            ASSERT_GT(s.ParticleCount(), 0);
            glm::vec3 lo(1e9f);
            glm::vec3 hi(-1e9f);
            float largest = 0.0f;
            for (const Particle& p : s.Particles()) {
                // The expected box is rebuilt from the particles themselves, independently of the
                // system's own bookkeeping.
                const glm::vec3 w = glm::vec3(s.SimulationToWorld() * glm::vec4(p.position, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
                largest = std::max(largest, std::abs(p.size));
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(s.WorldBounds().Min()[k], lo[k] - largest * 0.5f, 1e-4f) << step;
                EXPECT_NEAR(s.WorldBounds().Max()[k], hi[k] + largest * 0.5f, 1e-4f) << step;
            }
        }
        s.Stop(false);
        // Thirty steps make 0.6 s, twice the longest life, so no particle is left.
        for (int step = 0; step < 30; ++step) {
            s.Simulate(0.02f);
        }
        EXPECT_EQ(s.ParticleCount(), 0);
        EXPECT_LT(glm::length(s.WorldBounds().center - glm::vec3(2, 1, -3)), 1e-5f);
        EXPECT_EQ(s.WorldBounds().extents, glm::vec3(0.0f));
    }
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&] {
        // Seeding inside the lambda restarts the random sequence for each run; otherwise the
        // second system would continue where the first left off.
        Random::InitState(42);
        ParticleSystem& s = MakeSystem();
        s.Shape().shapeType = ParticleSystemShapeType::Sphere;
        s.Main().startSpeed = MinMaxCurve(1.0f, 3.0f);
        s.Emit(20);
        std::vector<glm::vec3> out;
        for (const Particle& p : s.Particles()) {
            // Adding position and velocity lets one vector show a difference in either of them.
            out.push_back(p.position + p.velocity);
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(ParticleSystemTest, ARunningSystemAllocatesNothingPerFrame) {
    ParticleSystem& s = MakeSystem();
    s.Main().maxParticles = 500;
    s.Main().startLifetime = MinMaxCurve(0.2f, 1.0f);
    s.Main().startSpeed = 2.0f;
    s.Emission().rateOverTime = 300.0f;
    s.Emission().bursts = {{0.0f, 50}};
    s.Main().duration = 0.5f;
    s.Shape().shapeType = ParticleSystemShapeType::Sphere;
    s.ColorOverLifetime().enabled = true;
    s.ExternalForces().enabled = true;
    ActiveScene().CreateObject("field").AddComponent<ParticleSystemForceField>().SetGravity(1.0f);
    s.Play();
    // The first step, with its burst of 50, is taken before counting starts, so anything allocated
    // once at the start is left out.
    s.Simulate(1.0f / 60.0f);
    const long made = engine::testing::AllocationsDuring([&] {
        // 240 steps make 4 s, or eight cycles of 0.5 s, so the counted stretch includes bursts,
        // births, deaths, colour changes and the force field.
        for (int i = 0; i < 240; ++i) {
            s.Simulate(1.0f / 60.0f);
        }
    });
    EXPECT_EQ(made, 0);
    // Shows that the system was busy; an empty one would pass the allocation check without proving
    // anything.
    EXPECT_GT(s.ParticleCount(), 50);
}

}  // namespace
}  // namespace engine
