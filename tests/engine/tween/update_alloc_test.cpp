// Counts heap allocations made while the library updates. The replaced global operator new only
// counts while `counting` is set, so the rest of the test binary is unaffected.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "support/allocation_counter.h"
#include "tests/engine/tween/tween_fixture.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace engine::testing {
namespace {

class Thing : public Object {};

class UpdateAllocations : public TweensTest, public ::testing::WithParamInterface<bool> {};

// A busy scene at full capacity: endless and finishing tweens of every value kind, relative
// tweens, sequences with callbacks, loops of each type, some finishing, being killed and
// paused while the frames are counted.
TEST_P(UpdateAllocations, NonePerFrameAfterWarmUp) {
    Tweens::SetRecycling(GetParam());
    Tweens::SetCapacity(800, 100);
    Thing target;
    static float sink[8];
    static glm::vec3 position;
    static glm::quat rotation;
    int hits = 0;
    // Too big for a callback's inline buffer: these callables live on the heap and are moved
    // around while they run.
    const std::array<double, 8> pad{1, 2, 3, 4};
    for (int i = 0; i < 100; ++i) {
        const auto type = static_cast<LoopType>(i % 3);
        const float seconds = 0.5f + 0.01f * static_cast<float>(i);
        Tweens::Value([](float v) { sink[0] = v; }, 0.0f, 1.0f, seconds).SetLoops(-1, type);
        Tweens::To([] { return position; }, [](glm::vec3 v) { position = v; }, glm::vec3(1, 2, 3),
                   seconds)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, type)
            .SetTarget(target);
        Tweens::Value([](glm::quat q) { rotation = q; }, glm::quat(1, 0, 0, 0),
                      glm::angleAxis(1.0f, glm::vec3(0, 1, 0)), seconds)
            .SetLoops(-1, type);
        Tweens::By([](glm::vec2 d) { sink[1] += d.x; }, glm::vec2(1.0f), seconds)
            .SetLoops(-1, type);
        // Finishes during the counted frames; its slot goes back to the pool.
        Tweens::Value([](glm::vec4 c) { sink[2] = c.w; }, glm::vec4(0), glm::vec4(1),
                      0.2f + 0.005f * static_cast<float>(i))
            .OnComplete([&hits, pad] { hits += static_cast<int>(pad[0]); });
    }
    for (int i = 0; i < 90; ++i) {
        Tweens::NewSequence()
            .Append(Tweens::Value([](float v) { sink[3] = v; }, 0.0f, 1.0f, 0.3f))
            .AppendCallback([&hits] { ++hits; })
            .AppendInterval(0.1f)
            .Join(Tweens::Value([](float v) { sink[4] = v; }, 0.0f, 1.0f, 0.2f))
            .Append(Tweens::Value([](float v) { sink[5] = v; }, 0.0f, 1.0f, 0.3f))
            .SetLoops(i % 10 == 0 ? 4 : -1, static_cast<LoopType>(i % 3))
            .OnStepComplete([&hits, pad] { hits += static_cast<int>(pad[1]); });
    }
    Sequence killed = Tweens::NewSequence().AppendInterval(10.0f).SetId(99);
    Sequence paused = Tweens::NewSequence().AppendInterval(10.0f);

    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 10; ++frame) {
        Tweens::Update(dt, dt);
    }
    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 200; ++frame) {
        if (frame == 20) {
            Tweens::Kill(99);
            paused.Pause();
        }
        if (frame == 40) {
            paused.Play();
        }
        Tweens::Update(dt, dt);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_FALSE(killed.IsActive());
    EXPECT_GT(hits, 0);
}

INSTANTIATE_TEST_SUITE_P(Recycling, UpdateAllocations, ::testing::Bool());

// Making tweens and sequences during play, with callables of the size game code passes (a this,
// weak handles, a start value), takes nothing from the heap once the slots exist.
TEST_F(TweensTest, MakingATweenOrASequenceWithSmallCallablesAllocatesNothing) {
    Thing target;
    static glm::vec3 position;
    int hits = 0;
    const Weak<Thing> weak(target);
    const glm::vec3 from(1, 2, 3);
    const auto make = [&] {
        Tweens::Value(
            [weak, from](float v) { position = from * v + glm::vec3(weak.Get() ? 1.0f : 0.0f); },
            0.0f, 1.0f, 0.5f)
            .SetTarget(target)
            .OnComplete([&hits, weak] { hits += weak.Get() != nullptr ? 1 : 0; });
        Tweens::NewSequence()
            .Append(
                Tweens::To([] { return position; }, [](glm::vec3 p) { position = p; }, from, 0.2f))
            .AppendCallback([&hits, weak, from] { hits += from.x > 0.0f && weak.Get() ? 1 : 0; })
            .AppendInterval(0.1f)
            .AppendCallback([&hits] { ++hits; })
            .OnComplete([&hits] { ++hits; });
    };
    const float dt = 1.0f / 60.0f;
    for (int round = 0; round < 3; ++round) {  // the slots and their step lists are made
        make();
        for (int frame = 0; frame < 60; ++frame) {
            Tweens::Update(dt, dt);
        }
    }
    allocations = 0;
    counting = true;
    for (int round = 0; round < 5; ++round) {
        make();
        for (int frame = 0; frame < 60; ++frame) {
            Tweens::Update(dt, dt);
        }
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(hits, 8 * 4);
}

}  // namespace
}  // namespace engine::testing
