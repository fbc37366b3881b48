/*
 * Drives the tween library through its public calls and checks what comes out: the values setters
 * receive, the order and number of callbacks, and what a handle reports afterwards. Time moves
 * only when a test calls Step or Tweens::Update, so each expected value can be worked out by hand.
 * The fixture's value starts at -1, outside the 0 to 10 range of its tween, so a reading of -1
 * means the setter has not run. Many setters and callbacks capture locals by reference, so those
 * tweens may be updated only while the test body is running.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <stdexcept>

#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "tests/engine/tween/tween_fixture.h"

namespace engine::testing {
namespace {

// Gives the target tests an object with an id and a lifetime they control; it needs no members of
// its own.
class Thing : public Object {};

// --- Loops ---------------------------------------------------------------------------------

struct LoopCase {
    // One row of the loop table: the tween always runs from 0 to 10 in one second per loop, with a
    // linear ease.
    LoopType type;
    // -1 loops without end, so such a row expects complete to be false however large the time is.
    int loops;
    // Must be a multiple of 0.25, because the test turns it into whole frames by a cast: 0.6 would
    // be cut to two frames and stop at 0.5 s.
    float time;
    float expected;
    bool complete;
};

class TweenLoops : public TweensTest, public ::testing::WithParamInterface<LoopCase> {};

// Checks one table row by playing up to its time in small frames, so loop ends are reached by
// ordinary updates and not by one large jump.
TEST_P(TweenLoops, ValueAtTime) {
    const LoopCase& c = GetParam();
    // Without auto-kill off, a finished tween would be killed, and the rows at or past the end
    // could not ask the handle whether it is complete.
    Tween t = Ten().SetLoops(c.loops, c.type).SetAutoKill(false);
    // Quarter-second frames add up exactly, so the value at each chosen time is exact.
    Step(0.25f, static_cast<int>(c.time / 0.25f));
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(t.IsComplete(), c.complete);
}

// Restart at 3.0 s holds 10 and does not wrap to 0, and stays there at 4.0 s. Yoyo at 1.25 s is a
// quarter into the way back, so 7.5; at 101.25 s, 101 whole loops are done, an odd number, so it
// is again on the way back. Incremental at 2.25 s has two finished loops worth 20 plus 2.5, so
// 22.5.
INSTANTIATE_TEST_SUITE_P(Loops, TweenLoops,
                         ::testing::Values(LoopCase{LoopType::Restart, 3, 0.5f, 5.0f, false},
                                           LoopCase{LoopType::Restart, 3, 1.25f, 2.5f, false},
                                           LoopCase{LoopType::Restart, 3, 2.75f, 7.5f, false},
                                           LoopCase{LoopType::Restart, 3, 3.0f, 10.0f, true},
                                           LoopCase{LoopType::Restart, 3, 4.0f, 10.0f, true},
                                           LoopCase{LoopType::Yoyo, 2, 0.75f, 7.5f, false},
                                           LoopCase{LoopType::Yoyo, 2, 1.0f, 10.0f, false},
                                           LoopCase{LoopType::Yoyo, 2, 1.25f, 7.5f, false},
                                           LoopCase{LoopType::Yoyo, 2, 2.0f, 0.0f, true},
                                           LoopCase{LoopType::Yoyo, 3, 2.5f, 5.0f, false},
                                           LoopCase{LoopType::Incremental, 3, 1.5f, 15.0f, false},
                                           LoopCase{LoopType::Incremental, 3, 2.25f, 22.5f, false},
                                           LoopCase{LoopType::Incremental, 3, 3.0f, 30.0f, true},
                                           LoopCase{LoopType::Restart, -1, 100.25f, 2.5f, false},
                                           LoopCase{LoopType::Yoyo, -1, 101.25f, 7.5f, false}));

// InSine is used because it is lopsided. At 1.75 s the mirrored ease gives 10 * InSine(0.25),
// about 0.76, while easing the way back afresh would give 10 * (1 - InSine(0.75)), about 3.83. A
// linear ease would give 2.5 either way and prove nothing.
TEST_F(TweensTest, YoyoPlaysTheEaseBackwards) {
    Ten().SetEase(Ease::InSine).SetLoops(2, LoopType::Yoyo);
    Step(0.25f);
    const float forward = value;
    Step(0.25f, 6);  // 1.75 s: a quarter second before the end of the way back
    EXPECT_FLOAT_EQ(value, forward);
    EXPECT_NEAR(forward, 10.0f * Evaluate(Ease::InSine, 0.25f), 1e-5f);
}

// The first frame of 0.25 s passes the loop ends at 0.1 and 0.2 s, so two steps. The next runs far
// past the total of 0.5 s and may add only the three loops that are left, not ten.
TEST_F(TweensTest, StepCompleteRunsOncePerLoopEvenWhenOneFrameCrossesSeveral) {
    int steps = 0;
    int completes = 0;
    Ten(0.1f).SetLoops(5).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    Step(0.25f);
    EXPECT_EQ(steps, 2);
    Step(1.0f);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

// One sixtieth has no exact float form, so sixty of them need not add up to exactly 1. The tween
// must still complete on the sixtieth frame and land on its end value.
TEST_F(TweensTest, SixtyFramesOfASixtiethFinishAOneSecondTween) {
    bool done = false;
    Ten().OnComplete([&] { done = true; });
    Step(1.0f / 60.0f, 60);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

// --- Eases, values and kinds of tween ---------------------------------------------------------

TEST_F(TweensTest, EaseShapesTheValue) {
    // At a quarter of the way this ease gives about 0.146 against 0.25 for the fixture's linear
    // default, so the check can tell them apart; at the halfway point both give 0.5.
    Ten().SetEase(Ease::InOutSine);
    Step(0.25f);
    EXPECT_NEAR(value, 10.0f * Evaluate(Ease::InOutSine, 0.25f), 1e-5f);
}

// The tween is made after the default changes and sets no ease itself: 0.5 squared is 0.25, so the
// value is 2.5.
TEST_F(TweensTest, DefaultEaseAppliesToNewTweens) {
    Tweens::SetDefaultEase(Ease::InQuad);
    Ten();
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweensTest, ToTweenReadsItsStartWhenItStarts) {
    float x = 2.0f;
    Tweens::To([&] { return x; }, [&](float v) { x = v; }, 6.0f, 1.0f).SetDelay(0.5f);
    x = 4.0f;  // changed after creation, before the start
    // Two quarter-second frames use up the delay exactly, so x may not have moved away from 4 yet.
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(x, 4.0f);
    // Halfway from 4 to 6 is 5. Had the getter been read at creation, the start would be 2 and the
    // value here 4.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 5.0f);
}

// The given end is an offset from the value read at the start: (1, 2, 3) plus (2, 0, -2) ends at
// (3, 2, 1), and passes (2, 2, 2) halfway.
TEST_F(TweensTest, RelativeToTweenCountsFromItsStart) {
    glm::vec3 p(1.0f, 2.0f, 3.0f);
    Tweens::To([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(2.0f, 0.0f, -2.0f), 1.0f)
        .SetRelative();
    Step(0.5f);
    EXPECT_EQ(p, glm::vec3(2.0f, 2.0f, 2.0f));
    Step(0.5f);
    EXPECT_EQ(p, glm::vec3(3.0f, 2.0f, 1.0f));
}

TEST_F(TweensTest, ColourAndVectorTweensMoveEveryComponent) {
    glm::vec4 colour(0.0f);
    glm::vec2 size(0.0f);
    Tweens::Value([&](glm::vec4 c) { colour = c; }, glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 0),
                  1.0f);
    // Runs for two seconds against one for the colour, so the same half second is a quarter of the
    // way here. The components move in opposite directions, so swapped ones would show.
    Tweens::Value([&](glm::vec2 s) { size = s; }, glm::vec2(0, 10), glm::vec2(10, 0), 2.0f);
    Step(0.5f);
    EXPECT_EQ(colour, glm::vec4(0.5f, 0.5f, 0.0f, 0.5f));
    EXPECT_EQ(size, glm::vec2(2.5f, 7.5f));
}

// Uses a rotation about the y axis, so the halfway result can be checked as an angle and an axis
// instead of four raw components.
TEST_F(TweensTest, QuaternionTweenTurnsTheShortWay) {
    glm::quat q(1, 0, 0, 0);
    const glm::quat end = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Tweens::To([&] { return q; }, [&](glm::quat v) { q = v; }, end, 1.0f);
    Step(0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 1e-3f);
    EXPECT_NEAR(glm::axis(q).y, 1.0f, 1e-5f);
    // Incremental loops keep turning: two loops end at 180 degrees.
    glm::quat r(1, 0, 0, 0);
    // Each loop starts from where the last one ended, so 1.5 s is one full turn of 90 degrees plus
    // half of the next, 135 in all.
    Tweens::Value([&](glm::quat v) { r = v; }, glm::quat(1, 0, 0, 0), end, 1.0f)
        .SetLoops(2, LoopType::Incremental);
    Step(1.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(r)), 135.0f, 1e-3f);
}

// The first form hands its setter only the change since the last call; the second reads the
// property and writes it back. Neither may overwrite the other's share: after 0.5 s x is 100 + 5 -
// 1 = 104.
TEST_F(TweensTest, RelativeTweensOnOnePropertyAddUp) {
    float x = 100.0f;
    Tweens::By([&](float d) { x += d; }, 10.0f, 1.0f);
    Tweens::By([&] { return x; }, [&](float v) { x = v; }, -4.0f, 2.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 104.0f);
    // This frame runs past the end of the first tween, which may add only its remaining 5, while
    // the second takes off its remaining 3.
    Step(1.5f);
    EXPECT_FLOAT_EQ(x, 106.0f);
}

// Ten quarter-second frames are 2.5 loops of 360, so 900. When a loop restarts, the drop from 360
// to 0 must not reach the setter as a negative change.
TEST_F(TweensTest, RelativeTweenWithRestartLoopsCarriesOn) {
    float angle = 0.0f;
    Tweens::By([&](float d) { angle += d; }, 360.0f, 1.0f).SetLoops(-1, LoopType::Restart);
    Step(0.25f, 10);
    EXPECT_FLOAT_EQ(angle, 900.0f);
}

// --- Delay, time scale, update types -------------------------------------------------------

TEST_F(TweensTest, DelayHoldsTheStart) {
    bool started = false;
    Ten().SetDelay(0.5f).OnStart([&] { started = true; });
    Step(0.25f);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(value, -1.0f);
    // Crosses the end of the delay at 0.5 s and carries the remaining 0.25 s into the tween, so
    // the value is 2.5 and not the start value.
    Step(0.5f);
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

// The global scale of 0.5 is set after both tweens exist and still applies to them. Half a second
// counts as 0.25 s for the first, and as 0.5 s for the second with its own scale of 2.
TEST_F(TweensTest, TimeScalesMultiply) {
    float a = 0, b = 0;
    Tweens::Value([&](float v) { a = v; }, 0.0f, 10.0f, 1.0f);
    Tweens::Value([&](float v) { b = v; }, 0.0f, 10.0f, 1.0f).SetTimeScale(2.0f);
    Tweens::SetTimeScale(0.5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_FLOAT_EQ(b, 5.0f);
}

TEST_F(TweensTest, IgnoringTheTimeScaleRunsOnUnscaledTime) {
    float scaled = -1, unscaled = -1;
    Tweens::Value([&](float v) { scaled = v; }, 0.0f, 10.0f, 1.0f);
    Tweens::Value([&](float v) { unscaled = v; }, 0.0f, 10.0f, 1.0f).SetUpdate(true);
    // The game is paused: scaled time stands still, unscaled time runs.
    Tweens::Update(0.0f, 0.5f);
    // 0 and not the initial -1: an update with no scaled time still starts the tween and writes
    // its start value.
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 5.0f);
}

TEST_F(TweensTest, EachUpdateTypeMovesOnlyItsTweens) {
    float normal = 0, fixed = 0, manual = 0;
    Tweens::Value([&](float v) { normal = v; }, 0.0f, 10.0f, 1.0f);
    Tweens::Value([&](float v) { fixed = v; }, 0.0f, 10.0f, 1.0f).SetUpdate(UpdateType::Fixed);
    Tweens::Value([&](float v) { manual = v; }, 0.0f, 10.0f, 1.0f).SetUpdate(UpdateType::Manual);
    Tweens::Update(UpdateType::Fixed, 0.25f, 0.25f);
    // The call without a type moves the normal tweens only: the fixed one keeps the 2.5 from its
    // own update, and the manual one stays untouched until its own type is updated.
    Tweens::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(normal, 5.0f);
    EXPECT_FLOAT_EQ(fixed, 2.5f);
    EXPECT_FLOAT_EQ(manual, 0.0f);
    Tweens::Update(UpdateType::Manual, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(manual, 10.0f);
}

// --- Pause, play, complete, kill -------------------------------------------------------------

TEST_F(TweensTest, PauseTwiceThenPlayOnceResumes) {
    Tween t = Ten();
    Step(0.25f);
    // Pausing is a state and not a count, so the single Play below undoes both calls. The frame in
    // between must leave the value at 2.5.
    t.Pause().Pause();
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweensTest, PauseAllAndPlayAllReachEveryTween) {
    Tween a = Ten();
    Tween b = Ten().Pause();
    // The count covers both tweens, though one was already paused, so it tells how many were
    // reached and not how many changed state.
    EXPECT_EQ(Tweens::PauseAll(), 2);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(Tweens::PlayAll(), 2);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());  // also one that was paused on its own
}

// No update runs here, so the five-second delay is still pending. Complete has to skip it and yet
// deliver the callbacks in playing order: the start, one step for each of the two loops, complete,
// and then kill, since auto-kill is left on.
TEST_F(TweensTest, CompleteJumpsToTheEndAndRunsTheEndCallbacks) {
    Tween t = Ten()
                  .SetLoops(2, LoopType::Yoyo)
                  .SetDelay(5.0f)
                  .OnStart(Log("start"))
                  .OnStepComplete(Log("step"))
                  .OnComplete(Log("complete"))
                  .OnKill(Log("kill"));
    t.Complete();
    EXPECT_FLOAT_EQ(value, 0.0f);  // the end of a two-loop yoyo is its start value
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
}

// An endless tween has no last loop to jump to, so Complete goes to the end of the running one. At
// 2.25 s that is the third, which runs from 20 to 30.
TEST_F(TweensTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    bool done = false;
    Tween t = Ten().SetLoops(-1, LoopType::Incremental).OnComplete([&] { done = true; });
    Step(0.25f, 9);  // 2.25 s: third loop
    t.Complete();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(value, 30.0f);
}

struct KillCase {
    // Passed to Kill: true brings the tween to its end before it dies, false leaves the value
    // where it is.
    bool complete;
    float value;
    std::vector<std::string> log;
};

class TweenKill : public TweensTest, public ::testing::WithParamInterface<KillCase> {};

// After the kill one more frame runs, to show that a dead tween no longer writes its value.
TEST_P(TweenKill, StopsAndRunsTheRightCallbacks) {
    Tween t = Ten().OnComplete(Log("complete")).OnKill(Log("kill"));
    Step(0.25f);
    t.Kill(GetParam().complete);
    EXPECT_FLOAT_EQ(value, GetParam().value);
    EXPECT_EQ(log, GetParam().log);
    EXPECT_FALSE(t.IsActive());
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, GetParam().value);
}

// Both rows are killed at 0.25 s. A plain kill keeps 2.5 and reports only the kill; a completing
// one reaches 10 and reports complete before kill.
INSTANTIATE_TEST_SUITE_P(Kill, TweenKill,
                         ::testing::Values(KillCase{false, 2.5f, {"kill"}},
                                           KillCase{true, 10.0f, {"complete", "kill"}}));

TEST_F(TweensTest, AutoKillOffKeepsACompletedTweenForRestart) {
    Tween t = Ten().SetAutoKill(false);
    Step(1.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Writes the start value at once, before any further update, and sets the completed tween
    // playing again.
    t.Restart();
    EXPECT_FLOAT_EQ(value, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

// --- Ids and targets ----------------------------------------------------------------------

TEST_F(TweensTest, OperationsByIdReachOnlyThatId) {
    // Ids may be numbers or strings. Each call returns how many tweens it reached, 0 for an id
    // nobody has, and the tween without an id must survive them all.
    Tween a = Ten().SetId(7);
    Tween b = Ten().SetId("move");
    Tween c = Ten().SetId("move");
    Tween d = Ten();
    EXPECT_EQ(Tweens::Pause("move"), 2);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_EQ(Tweens::Play("move"), 2);
    EXPECT_EQ(Tweens::Kill(7), 1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(Tweens::Kill("move", true), 2);
    EXPECT_FALSE(c.IsActive());
    EXPECT_TRUE(d.IsActive());
    EXPECT_EQ(Tweens::Kill("nothing"), 0);
}

TEST_F(TweensTest, KillTargetKillsEveryTweenOfThatObject) {
    Thing one, two;
    int completes = 0;
    Ten().SetTarget(one).OnComplete([&] { ++completes; });
    Ten().SetTarget(one).OnComplete([&] { ++completes; });
    Tween other = Ten().SetTarget(two);
    // A sequence can have a target too and counts as one more hit below: three killed, but only
    // two completes, since the sequence has no such callback.
    Sequence s = Tweens::NewSequence().SetTarget(one).AppendInterval(1.0f);
    EXPECT_TRUE(Tweens::IsTweening(one.Id()));
    EXPECT_EQ(Tweens::KillTarget(one.Id(), true), 3);
    EXPECT_EQ(completes, 2);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(one.Id()));
}

// The setter and callbacks may use the object they belong to, so once it is gone none of them may
// run, not even OnKill. The setter count stays at the 1 from the first frame.
TEST_F(TweensTest, TweenOfADestroyedTargetStopsQuietly) {
    auto thing = std::make_unique<Thing>();
    int setterCalls = 0;
    int callbacks = 0;
    Tween t = Tweens::Value([&](float) { ++setterCalls; }, 0.0f, 1.0f, 1.0f)
                  .SetTarget(*thing)
                  .OnComplete([&] { ++callbacks; })
                  .OnKill([&] { ++callbacks; });
    Step(0.25f);
    EXPECT_EQ(setterCalls, 1);
    thing.reset();
    Step(0.25f);
    EXPECT_EQ(setterCalls, 1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(t.IsActive());
}

// A tween standing still (paused, or kept after completing) stops with its target as a running
// one does: it is no longer active, and killing it later calls nothing of the target's.
TEST_F(TweensTest, AStandingTweenOfADestroyedTargetStopsToo) {
    struct Case {
        const char* what;
        bool pause;
        // When true, Kill follows the target's destruction directly, with no update in between
        // that could notice the loss first.
        bool killBeforeUpdate;
    };
    const Case cases[] = {
        {"paused", true, false},
        {"kept after completing", false, false},
        {"paused, killed before the next update", true, true},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, as all cases share the same checks.
        SCOPED_TRACE(c.what);
        auto thing = std::make_unique<Thing>();
        int callbacks = 0;
        Tween t = Ten().SetTarget(*thing).SetAutoKill(false).OnKill([&] { ++callbacks; });
        if (c.pause) {
            t.Pause();
        } else {
            Step(1.0f);
            // An assert, because the rest of the case means nothing unless the tween really is
            // standing completed.
            ASSERT_TRUE(t.IsComplete());
        }
        thing.reset();
        if (c.killBeforeUpdate) {
            t.Kill();
        } else {
            Step(0.1f);
            EXPECT_FALSE(t.IsActive());
            EXPECT_EQ(Tweens::ActiveCount(), 0);
            // Nothing is left to kill by now, so this must not bring out the OnKill callback late.
            Tweens::KillAll(false);
        }
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(callbacks, 0);
    }
}

// Setter and callback share one counter, so zero rules out both. The handle must turn inactive
// within Complete itself, as no update follows.
TEST_F(TweensTest, CompletingATweenOfADestroyedTargetRunsNothing) {
    auto thing = std::make_unique<Thing>();
    int calls = 0;
    Tween t =
        Tweens::Value([&](float) { ++calls; }, 0.0f, 1.0f, 1.0f).SetTarget(*thing).OnComplete([&] {
            ++calls;
        });
    thing.reset();
    t.Complete();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t.IsActive());
}

// --- Handles and recycling -----------------------------------------------------------------

class TweenRecycling : public TweensTest, public ::testing::WithParamInterface<bool> {
protected:
    // The base goes first because it clears and initialises the library; the parameter is then the
    // last setting applied.
    void SetUp() override {
        TweensTest::SetUp();
        Tweens::SetRecycling(GetParam());
    }
};

// A handle holds a slot index and a generation. The slot is reused with a new generation, and that
// mismatch is how an old handle can be told from the slot's present tween.
TEST_P(TweenRecycling, OldHandleNeverReachesTheSlotsNextTween) {
    Tween old = Ten();
    old.Kill();
    Step(0.0f);  // the slot goes back to the pool at the end of an update
    float other = 0.0f;
    Tween next = Tweens::Value([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f);
    // An assert, because without the same slot in use again the rest of the test would prove
    // nothing.
    ASSERT_EQ(next.Index(), old.Index());
    EXPECT_NE(next.Generation(), old.Generation());
    EXPECT_FALSE(old.IsActive());
    old.Pause();
    old.SetLoops(3).SetId(4);
    // If the old handle reached the new tween, the pause, the id or this completing kill would
    // show in the checks that follow.
    old.Kill(true);
    EXPECT_TRUE(next.IsPlaying());
    EXPECT_FALSE(next.HasId(4));
    EXPECT_EQ(next.Duration(), 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST_P(TweenRecycling, DeadTweenReleasesWhatItCapturedUnlessRecycling) {
    auto captured = std::make_shared<int>(1);
    Ten().OnComplete([captured] {});
    Step(1.0f);  // completes, is killed and freed
    // With recycling the dead slot keeps its callable, so the local pointer and the captured copy
    // make 2; without it the copy is already gone, leaving 1.
    EXPECT_EQ(captured.use_count(), GetParam() ? 2 : 1);
    Ten();  // takes the slot again: recycled callables go now
    EXPECT_EQ(captured.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Recycling, TweenRecycling, ::testing::Bool());

TEST_F(TweensTest, CapacityIsReservedAndGrowsWhenExceeded) {
    // The fixture has already initialised the library, so it is cleared before being set up again
    // with small capacities.
    Tweens::Clear();
    TweensSettings settings;
    settings.tweenCapacity = 10;
    settings.sequenceCapacity = 2;
    Tweens::Init(settings);
    EXPECT_GE(Tweens::TweenCapacity(), 10);
    // The pool may reserve more than was asked for, so the loop goes by the real capacity:
    // counting up to and including it makes exactly one tween too many.
    const int before = Tweens::TweenCapacity();
    std::vector<Tween> many;
    for (int i = 0; i <= before; ++i) {
        many.push_back(Ten());
    }
    EXPECT_GT(Tweens::TweenCapacity(), before);
    EXPECT_EQ(Tweens::ActiveCount(), before + 1);
    Step(0.5f);
    // Checks the tweens made before the growth as well as the one that caused it. Elapsed time is
    // compared, not value, because these settings do not choose the linear ease.
    for (const Tween& t : many) {
        EXPECT_EQ(t.Elapsed(), 0.5f);
    }
}

// --- Callbacks that change the library during an update ------------------------------------

TEST_F(TweensTest, CallbackKillingALaterTweenStopsItBeforeItMoves) {
    float later = -1.0f;
    // Declared before the callback that captures it by reference; the handle is filled in below,
    // before the first update runs the callback.
    Tween b;
    Ten().OnUpdate([&] { b.Kill(); });
    b = Tweens::Value([&](float v) { later = v; }, 0.0f, 1.0f, 1.0f);
    // The first tween moves first and kills the second within the same update, so the second's
    // setter never runs and later keeps its -1.
    Step(0.5f);
    EXPECT_FLOAT_EQ(later, -1.0f);
    EXPECT_FALSE(b.IsActive());
}

TEST_F(TweensTest, TweenMadeByACallbackStartsWithTheNextUpdate) {
    float made = -1.0f;
    Ten(0.5f).OnComplete([&] {
        Tweens::Value([&](float v) { made = v; }, 0.0f, 1.0f, 1.0f);
        // Beyond the reserved capacity too: the pool grows under the running update.
        for (int i = 0; i < 600; ++i) {
            Ten();
        }
    });
    // Exactly the length of the first tween, so its callback makes the others during this update.
    // They must sit it out: the next frame takes the new one to 0.25, with no time counted from
    // this one.
    Step(0.5f);
    EXPECT_FLOAT_EQ(made, -1.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(made, 0.25f);
}

// The call also kills the tween whose callback is running. Each OnKill must run once, so two in
// all, and the second tween must not move in the rest of the update.
TEST_F(TweensTest, KillAllFromACallbackStopsTheRestOfTheUpdate) {
    float second = -1.0f;
    int kills = 0;
    Ten().OnUpdate([&] { Tweens::KillAll(); }).OnKill([&] { ++kills; });
    Tweens::Value([&](float v) { second = v; }, 0.0f, 1.0f, 1.0f).OnKill([&] { ++kills; });
    Step(0.25f);
    EXPECT_FLOAT_EQ(second, -1.0f);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweensTest, CompleteFromItsOwnCallbackWaitsForTheStepToFinish) {
    Tween t;
    int completes = 0;
    // The callback asks for completion in the middle of the tween's own step. By the time the
    // update returns, the tween has reached 10, run OnComplete exactly once and been killed.
    t = Ten().OnUpdate([&] { t.Complete(); }).OnComplete([&] { ++completes; });
    Step(0.25f);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweensTest, CallbackReplacingItselfKeepsRunningSafely) {
    Tween t;
    int first = 0, second = 0;
    t = Ten().SetLoops(3).OnStepComplete([&] {
        ++first;
        // Replaces the callable that is running at this moment. The new one takes over from the
        // next loop, even within the same update: one frame of 3 s ends three loops, the first
        // counted by the old callable and the other two by the new one.
        t.OnStepComplete([&] { ++second; });
    });
    Step(3.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// --- Errors --------------------------------------------------------------------------------

TEST_F(TweensTest, SafeModeKillsAThrowingTweenAndCarriesOn) {
    Tweens::SetSafeMode(true);
    float after = -1.0f;
    Tween bad =
        Tweens::Value([](float) { throw std::runtime_error("broken setter"); }, 0.0f, 1.0f, 1.0f);
    // Made after the throwing tween, so its 0.5 shows that the same update went on past the error.
    Tweens::Value([&](float v) { after = v; }, 0.0f, 1.0f, 1.0f);
    EXPECT_NO_THROW(Step(0.5f));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(after, 0.5f);
}

TEST_F(TweensTest, WithoutSafeModeTheErrorLeavesUpdateAndOnlyTheThrowingTweenEnds) {
    float after = -1.0f;
    Tween bad = Ten().OnUpdate([] { throw std::runtime_error("broken callback"); });
    Tween good = Tweens::Value([&](float v) { after = v; }, 0.0f, 1.0f, 1.0f);
    // The error reaches the caller of Update after ending the tween that threw; the later tween is
    // left active but unmoved.
    EXPECT_THROW(Step(0.25f), std::runtime_error);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsActive());
    // Also shows that the library can be updated again after an error has cut an update short.
    Step(0.25f);
    EXPECT_FLOAT_EQ(after, 0.25f);  // its first update was cut short by the error
}

}  // namespace
}  // namespace engine::testing
