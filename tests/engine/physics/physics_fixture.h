/*
 * Turns contact hooks into text lines, so that a test can state a whole contact history as a list
 * of strings and compare it. Log components append to one journal shared through static pointers,
 * which the fixture sets along with the world and clears at teardown. A test builds objects,
 * advances the player loop at 60 ticks a second, then picks one object's lines out of the journal
 * and compares them with a generated enter, stay and exit sequence.
 */
#pragma once

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/player_loop.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/scene_fixture.h"

namespace engine::testing {

using Lines = std::vector<std::string>;

// Writes every contact hook it receives as "<step> <object>:<hook> <other object>".
class ContactLog : public Component {
    FLOSS_OBJECT(ContactLog, Component, "Tests.ContactLog")

public:
    // Static, so that a log added without arguments finds them. Both must be set for a line to be
    // written; with either one null the callbacks still run but no text is left.
    static inline Lines* journal = nullptr;
    static inline const PhysicsWorld* world = nullptr;

    std::function<void(Collider&)> onEnter;
    std::function<void(const Collision&)> onHit;

    // The line is written before the callback runs, so an exit that the callback causes lands
    // after its enter in the journal.
    void OnTriggerEntered(Collider& other) override {
        Note("enter", other);
        if (onEnter) {
            onEnter(other);
        }
    }
    void OnTriggerStaying(Collider& other) override { Note("stay", other); }
    void OnTriggerExited(Collider& other) override { Note("exit", other); }
    void OnCollisionEntered(const Collision& collision) override {
        Note("hit", *collision.collider);
        if (onHit) {
            onHit(collision);
        }
    }
    void OnCollisionExited(const Collision& collision) override {
        Note("leave", *collision.collider);
    }

private:
    // The number is the step count at delivery: a hook fired between steps, such as by disabling a
    // collider after step 5, is written with 5.
    void Note(const char* hook, const Collider& other) {
        if (journal != nullptr && world != nullptr) {
            journal->push_back(
                fmt::format("{} {}:{} {}", world->StepCount(), Name(), hook, other.Owner().Name()));
        }
    }
};

// Runs a function in every OnPhysicsStep, before the world steps; `step` is the step about to run.
class StepDriver : public Component {
    FLOSS_OBJECT(StepDriver, Component, "Tests.StepDriver")

public:
    std::function<void(int64_t step)> action;
    void OnPhysicsStep() override {
        if (action && PhysicsWorld::Current() != nullptr) {
            action(PhysicsWorld::Current()->StepCount() + 1);
        }
    }
};

// A live scene with a physics world in the player loop; one Tick is one physics step.
class PhysicsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        MakeWorld();
        ContactLog::journal = &journal;
    }
    // The scene is cleared while the world still exists, so departing components can still reach
    // it. The static pointers would otherwise outlive the fixture members they point to.
    void TearDown() override {
        Scene::Active().Clear();
        world.reset();
        ContactLog::journal = nullptr;
        ContactLog::world = nullptr;
        SceneTest::TearDown();
    }

    // Gravity starts at zero; tests that need it set it afterwards. The new world is constructed
    // before the assignment frees an old one, so a test that replaces the world resets it first.
    void MakeWorld() {
        world = std::make_unique<PhysicsWorld>();
        world->SetGravity(glm::vec3(0.0f));
        PlayerLoop::AddSystem(*world);
        ContactLog::world = world.get();
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            PlayerLoop::Tick(1.0f / 60.0f);
        }
    }
    // Steps until the world has taken `step` steps.
    void StepTo(int64_t step) {
        // Does nothing if the step has already been reached.
        while (world->StepCount() < step) {
            PlayerLoop::Tick(1.0f / 60.0f);
        }
    }

    SceneObject& Object(std::string name, glm::vec3 position = glm::vec3(0.0f),
                        Transform* parent = nullptr) {
        SceneObject& o = ActiveScene().CreateObject(std::move(name), parent);
        o.GetTransform().SetLocalPosition(position);
        return o;
    }
    ContactLog& Log(SceneObject& o) { return o.AddComponent<ContactLog>(); }

    // Journal lines written by one object.
    Lines Of(std::string_view object) const {
        Lines out;
        // The space and colon pin the match to the writer: "b1" does not pick up lines of "b10",
        // and "5 gate:exit mover" belongs to gate, not to mover.
        const std::string tag = std::string(" ") + std::string(object) + ":";
        for (const std::string& line : journal) {
            if (line.find(tag) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    // What one side of a trigger crossing writes: enter at `enter`, a stay every step from
    // `enter` to `exit` - 1, exit at `exit`.
    static Lines Crossing(const std::string& self, const std::string& other, int enter, int exit) {
        Lines out;
        for (int step = enter; step < exit; ++step) {
            if (step == enter) {
                out.push_back(fmt::format("{} {}:enter {}", step, self, other));
            }
            // The entering step gets a stay as well, so enter 40 and exit 60 give 1 + 20 + 1 = 22
            // lines.
            out.push_back(fmt::format("{} {}:stay {}", step, self, other));
        }
        out.push_back(fmt::format("{} {}:exit {}", exit, self, other));
        return out;
    }

    std::unique_ptr<PhysicsWorld> world;
    Lines journal;
};

}  // namespace engine::testing
