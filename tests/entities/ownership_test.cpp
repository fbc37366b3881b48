/*
 * Checks what a node's tweens and accessors do when the component they work on is gone or was
 * never there. One test walks a table of functions that each start a tween on another object's
 * component, then destroys that object or its components partway and keeps stepping. The other
 * calls setters, getters and tween makers on an object to which nothing but a Node was added. The
 * fixture steps the scene and the tween system together and resets the tween system around each
 * test, because its state is reached through static calls and would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "entities/node.h"
#include "support/scene_fixture.h"

namespace Quoriel::Entities {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Tween;

// Gives each test a fresh scene and a cleared tween system, and steps both by hand at a fixed rate
// so that the timing of a tween can be counted in frames.
class OwnershipTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Cleared before Init as well as in TearDown, so tweens left by a test outside this
        // fixture do not run here.
        engine::Tweens::Clear();
        engine::Tweens::Init();
    }
    void TearDown() override {
        // The scene goes first and the tweens after it, so tweens may still exist while their
        // targets are being destroyed.
        SceneTest::TearDown();
        engine::Tweens::Clear();
    }
    // Each frame is 0.05 seconds, so twenty frames make one second of tween time.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame(0.05f);
            // Tweens are advanced after the scene's own frame and by the same step, which keeps
            // the two clocks equal.
            engine::Tweens::Update(0.05f, 0.05f);
        }
    }
};

// Each family of tweens on a component given by reference: the component lives on another
// object, which goes away while the tween runs. Under the sanitizer build a write through a
// dangling reference fails here.
struct TargetCase {
    // Goes into the trace message, so a failure inside the loop names the kind of tween that
    // caused it.
    const char* name;
    // Adds the component to the target, starts the tween from the tweener and returns its handle;
    // the component's lifetime thus follows the target and not the node that made the tween.
    std::function<Tween(Node& tweener, SceneObject& target)> start;
};

// The renderers draw with this one shared material; each makes its own instance of it.
engine::Material& SharedMaterial() {
    // A function-local static lives until the program ends, so the material outlasts the renderers
    // of every round that point to it.
    static const std::unique_ptr<engine::Material> shared = engine::Material::Create();
    return *shared;
}

// Sets the material before handing the renderer out, because the fade and colour cases need one to
// work on.
engine::MeshRenderer& AddRenderer(SceneObject& o) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(&SharedMaterial());
    return r;
}

// Built on the first call and reused afterwards; the lambdas capture nothing, so they can serve
// any pair of tweener and target.
const std::vector<TargetCase>& TargetCases() {
    static const std::vector<TargetCase> cases = {
        {"fade sprite",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::SpriteRenderer>());
         }},
        {"fade image",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::Image>());
         }},
        {"fade text",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::UIText>());
         }},
        {"fade group",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::CanvasGroup>());
         }},
        {"fade line",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::LineRenderer>());
         }},
        {"fade renderer",
         [](Node& n, SceneObject& o) {
             // Held as the base type, so the tween is started through an engine::Renderer
             // reference and not through the concrete class.
             engine::Renderer& r = AddRenderer(o);
             return n.Fade(1.0f, 0.0f, r);
         }},
        {"fade raw image",
         [](Node& n, SceneObject& o) {
             return n.Fade(1.0f, 0.0f, o.AddComponent<engine::RawImage>());
         }},
        {"colour camera",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::Camera>());
         }},
        {"colour sprite",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::SpriteRenderer>());
         }},
        {"colour image",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::Image>());
         }},
        {"colour text",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::UIText>());
         }},
        {"colour mesh renderer",
         [](Node& n, SceneObject& o) { return n.Color(1.0f, Color::Clear(), AddRenderer(o)); }},
        {"colour renderer's material",
         [](Node& n, SceneObject& o) {
             // Here the tween receives a material instead of a component. It is the renderer's own
             // instance, so the shared one keeps its colour for the other cases, and it is the
             // target that goes away with the renderer.
             return n.Color(1.0f, Color::Clear(), *AddRenderer(o).GetMaterial());
         }},
        {"colour line",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::LineRenderer>());
         }},
        {"colour raw image",
         [](Node& n, SceneObject& o) {
             return n.Color(1.0f, Color::Clear(), o.AddComponent<engine::RawImage>());
         }},
        {"volume",
         [](Node& n, SceneObject& o) {
             // Volume and Pitch take the component first, while the fades and colours above take
             // it last.
             return n.Volume(o.AddComponent<engine::AudioSource>(), 1.0f, 0.0f);
         }},
        {"pitch",
         [](Node& n, SceneObject& o) {
             return n.Pitch(o.AddComponent<engine::AudioSource>(), 1.0f, 2.0f);
         }},
    };
    return cases;
}

// Runs the whole table twice, once destroying the target object and once destroying its components
// while the object stays. A tween that watched only for the object's end would pass the first pass
// and fail the second.
TEST_F(OwnershipTest, ATweenWhoseTargetIsGoneStopsWithoutTouchingIt) {
    for (bool wholeObject : {true, false}) {
        for (const TargetCase& c : TargetCases()) {
            SCOPED_TRACE(std::string(c.name) + (wholeObject ? ", object" : ", component"));
            // The tweener sits on an object of its own, so it outlives the target and the tween
            // still has its owner when the target goes.
            Node& n = ActiveScene().CreateObject("tweener").AddComponent<Node>();
            SceneObject& target = ActiveScene().CreateObject("target");
            const Tween t = c.start(n, target);
            // Without a running tween the remaining steps would pass while proving nothing, so the
            // test stops here.
            ASSERT_TRUE(t.IsActive());
            // Two frames are 0.1 seconds, which leaves a one-second tween well short of its end
            // when the target is destroyed.
            Run(2);
            if (wholeObject) {
                ActiveScene().DestroyImmediate(target);
            } else {
                // Every component goes; the object stays.
                std::vector<engine::Component*> parts;
                // The pointers are gathered into a separate vector first, so the loop does not
                // walk the object's own list while components leave it.
                target.GetComponents(parts);
                for (engine::Component* part : parts) {
                    ActiveScene().DestroyImmediate(*part);
                }
            }
            // Thirty frames are 1.5 seconds, so every remaining step of a one-second tween, its
            // last one included, would have come due.
            Run(30);  // past the tween's end
            // A new object stands at the origin, so any other position would mean that the tween
            // had fallen back to moving its own node.
            EXPECT_EQ(n.GetPosition(), glm::vec3(0.0f)) << "the tweener itself is untouched";
            // Each round makes a new tweener, so the old one is removed before the next round
            // starts.
            ActiveScene().DestroyImmediate(n.Owner());
        }
    }
}

// An entity without any component: setters do nothing, getters read zero or empty, tweens on a
// missing component are not made.
TEST_F(OwnershipTest, OperationsOnAMissingComponentDoNothing) {
    // Node is the one component this test adds; there is no renderer, body or graphic for the
    // calls below to find.
    Node& n = ActiveScene().CreateObject("bare").AddComponent<Node>();
    // The lambdas hold the node by reference, which is fine here because it stays in the scene
    // until the test is over.
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"SetFlip", [&] { n.SetFlip(true, true); }},
        {"SetField", [&] { n.SetField(30.0f); }},
        {"SetRenderTexture", [&] { n.SetRenderTexture(nullptr); }},
        {"EnableShadow", [&] { n.EnableShadow(); }},
        {"DisableShadow", [&] { n.DisableShadow(); }},
        {"SetVisible", [&] { n.SetVisible(false); }},
        {"SetMesh", [&] { n.SetMesh("no such mesh"); }},
        {"SetForce", [&] { n.SetForce(1, 2, 3); }},
        {"SetTorque", [&] { n.SetTorque(1, 2, 3); }},
        {"SetExplosionForce",
         [&] {
             n.SetExplosionForce({0, 0, 0}, 1.0f, 1.0f);
         }},
        {"SetBodyType", [&] { n.SetBodyType(engine::RigidbodyType2D{}); }},
        {"SetColor", [&] { n.SetColor(Color::White()); }},
        {"SetFade", [&] { n.SetFade(0.5f); }},
        {"SetProgress", [&] { n.SetProgress(0.5f); }},
        {"SetSize", [&] { n.SetSize(1.0f, 2.0f); }},
        {"SetVelocity", [&] { n.SetVelocity(1, 2, 3); }},
        {"SetAngularVelocityX", [&] { n.SetAngularVelocityX(1.0f); }},
        {"SetGravity", [&] { n.SetGravity(true); }},
        {"SetKinematic", [&] { n.SetKinematic(true); }},
        {"SetSimulate", [&] { n.SetSimulate(true); }},
        {"ClearTrail", [&] { n.ClearTrail(); }},
    };
    // The loop itself expects nothing beyond each call returning; whether a value was kept
    // somewhere is checked by the getters below.
    for (const auto& [name, call] : setters) {
        SCOPED_TRACE(name);
        call();
    }
    // These run after the setters on purpose. SetFade was given 0.5 and SetSize 1 by 2, yet both
    // read zero, so the node does not remember values that it could not apply.
    EXPECT_FALSE(n.IsFlippedX());
    EXPECT_FALSE(n.IsFlippedY());
    EXPECT_EQ(n.GetField(), 0.0f);
    EXPECT_EQ(n.GetSize(), glm::vec3(0.0f));
    EXPECT_EQ(n.GetWidth(), 0.0f);
    EXPECT_EQ(n.GetHeight(), 0.0f);
    // A value-initialised enum holds zero, the same value that was passed to SetBodyType, so this
    // line checks the default and not that the setter was ignored.
    EXPECT_EQ(n.GetBodyType(), engine::RigidbodyType2D{});
    EXPECT_FALSE(n.GetGravity());
    EXPECT_EQ(n.GetGravityScale(), 0.0f);
    EXPECT_FALSE(n.GetKinematic());
    EXPECT_FALSE(n.GetSimulate());
    EXPECT_EQ(n.GetVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(n.GetAngularVelocity(), glm::vec3(0.0f));
    // SetColor was given white, so reading the clear colour shows that the call left no trace.
    EXPECT_EQ(n.GetColor(), Color::Clear());
    EXPECT_EQ(n.GetFade(), 0.0f);
    EXPECT_EQ(n.GetProgress(), 0.0f);

    // These are makers and not finished tweens: each runs inside the loop below, under its own
    // trace name.
    const std::vector<std::pair<const char*, std::function<Tween()>>> tweens = {
        {"Field", [&] { return n.Field(1.0f, 30.0f); }},
        {"Fade", [&] { return n.Fade(1.0f, 0.0f); }},
        {"Fade line", [&] { return n.Fade(1.0f, 0.0f, 1.0f); }},
        {"FadeMaterials", [&] { return n.FadeMaterials(1.0f, 0.0f); }},
        {"Color", [&] { return n.Color(1.0f, Color::White()); }},
        {"SharedColor", [&] { return n.SharedColor(1.0f, Color::White()); }},
        {"Progress", [&] { return n.Progress(1.0f, 1.0f); }},
        {"Size", [&] { return n.Size(1.0f, 2.0f, 2.0f); }},
        {"OffsetMaxX", [&] { return n.OffsetMaxX(1.0f, 1.0f); }},
        {"OffsetMaxY", [&] { return n.OffsetMaxY(1.0f, 1.0f); }},
        {"OffsetMinX", [&] { return n.OffsetMinX(1.0f, 1.0f); }},
        {"OffsetMinY", [&] { return n.OffsetMinY(1.0f, 1.0f); }},
        {"RBMove",
         [&] {
             return n.RBMove(1.0f, {1, 1, 1});
         }},
        {"RBMoveX", [&] { return n.RBMoveX(1.0f, 1.0f); }},
        {"RBMoveY", [&] { return n.RBMoveY(1.0f, 1.0f); }},
        {"RBMoveZ", [&] { return n.RBMoveZ(1.0f, 1.0f); }},
        {"RBRotate",
         [&] {
             return n.RBRotate(1.0f, {0, 90, 0});
         }},
        {"Volume", [&] { return n.Volume(1.0f, 0.0f); }},
        {"Pitch", [&] { return n.Pitch(1.0f, 2.0f); }},
    };
    for (const auto& [name, make] : tweens) {
        SCOPED_TRACE(name);
        // Even with nothing to animate the call returns a handle that can be asked; it simply
        // reports itself inactive.
        EXPECT_FALSE(make().IsActive());
    }
    // Steps 1.5 seconds, so a tween that had been made despite its inactive handle would run and
    // reach for the missing component.
    Run(30);
}

}  // namespace
}  // namespace Quoriel::Entities
