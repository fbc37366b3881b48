/*
 * Plays tween sequences through simulated time and checks the values they write and the order of
 * their callbacks. Typically a test builds a sequence, advances it with Step, then compares the
 * slots x and y and the shared log with what the timeline should show at that moment. Many steps
 * are multiples of a quarter second, which a float holds exactly, so a test can land right on a
 * boundary. Later tests cover callbacks that change their own sequence, targets destroyed in
 * mid-play, and agreement between small and large frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "tests/engine/tween/tween_fixture.h"

namespace engine::testing {
namespace {

class Thing : public Object {};

class SequenceTest : public TweensTest {
protected:
    // A float tween from `from` to `to` over `seconds`, writing into `slot`.
    Tween Move(float& slot, float from, float to, float seconds, std::string name = {}) {
        // The setter keeps a reference, so the slot must outlive the last update that moves the
        // tween.
        Tween t = Tweens::Value([&slot](float v) { slot = v; }, from, to, seconds);
        // Without a name the tween logs nothing, which leaves the log to the callbacks a test is
        // about.
        if (!name.empty()) {
            t.OnStart(Log(name + " start")).OnComplete(Log(name + " end"));
        }
        return t;
    }

    // Starts outside the ranges the tests move it through, so a -1 still there means no tween has
    // written yet.
    float x = -1.0f;
    float y = -1.0f;
};

TEST_F(SequenceTest, StepsPlayInOrderWithTheEndCallbackLast) {
    // Steps lie end to end: a from 0 to 1, the interval to 1.5 with the callback there, b from 1.5
    // to 2.5, and "last" at 2.5, adding no time.
    Sequence s = Tweens::NewSequence()
                     .Append(Move(x, 0, 1, 1.0f, "a"))
                     .AppendInterval(0.5f)
                     .AppendCallback(Log("callback"))
                     .Append(Move(y, 0, 1, 1.0f, "b"))
                     .AppendCallback(Log("last"))
                     .OnComplete(Log("sequence end"))
                     .OnKill(Log("sequence kill"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, -1.0f);  // not reached yet: untouched
    Step(0.75f);                // 1.25: in the interval
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end"}));
    Step(0.5f);  // 1.75
    EXPECT_FLOAT_EQ(y, 0.25f);
    EXPECT_EQ(log.back(), "b start");
    // Goes to 2.75, past the end: y stops at its end value, and the sequence kills itself because
    // auto-kill is left on.
    Step(1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "callback", "b start", "b end",
                                             "last", "sequence end", "sequence kill"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ACallbackAtTheStartRunsOnTheFirstUpdate) {
    Tweens::NewSequence().AppendCallback(Log("first")).Append(Move(x, 0, 1, 1.0f));
    // An update of no length still runs what stands at time 0, and the next one must not run it
    // again.
    Step(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    Step(0.5f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SequenceTest, CallbacksOnlySequenceCompletesAtOnce) {
    // The duration is 0, so the first update both runs the callbacks and completes the sequence,
    // though no time passes.
    Sequence s = Tweens::NewSequence()
                     .AppendCallback(Log("one"))
                     .AppendCallback(Log("two"))
                     .OnComplete(Log("done"));
    Step(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinAndInsertRunBesideOtherSteps) {
    float z = -1.0f;
    // Join starts together with the step appended before it, so y runs beside x. Insert takes an
    // absolute time: z runs from 0.5 to 1.5 and stretches the sequence to 1.5. At 0.75, y is 0.75
    // * 2 = 1.5 and z is 0.25 into its second.
    Sequence s = Tweens::NewSequence()
                     .Append(Move(x, 0, 1, 1.0f))
                     .Join(Move(y, 0, 2, 1.0f))
                     .Insert(0.5f, Move(z, 0, 1, 1.0f))
                     .InsertCallback(0.25f, Log("inserted"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_FLOAT_EQ(y, 1.5f);
    EXPECT_FLOAT_EQ(z, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"inserted"}));
}

TEST_F(SequenceTest, TwoSequencesRunSideBySideInCreationOrder) {
    Tweens::NewSequence().Append(Move(x, 0, 1, 1.0f)).OnUpdate(Log("first"));
    Tweens::NewSequence().AppendInterval(0.5f).Append(Move(y, 0, 1, 1.0f)).OnUpdate(Log("second"));
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SequenceTest, ToTweenLaterInASequenceStartsFromWhereTheEarlierLeftOff) {
    float p = 0.0f;
    auto get = [&] { return p; };
    auto set = [&](float v) { p = v; };
    // Both tweens are built while p is 0. The second reads its start only when it begins, so it
    // runs from 5 to 10 and shows 7.5 at 1.5 s; a start read while building would give 5.
    Tweens::NewSequence()
        .Append(Tweens::To(get, set, 5.0f, 1.0f))
        .Append(Tweens::To(get, set, 10.0f, 1.0f));
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(p, 7.5f);
}

// --- Loops ---------------------------------------------------------------------------------

struct SequenceLoopCase {
    LoopType type;
    // In multiples of 0.25: the test divides by 0.25 and cuts off the fraction to get its number
    // of frames, so 2.5 is 10 frames.
    float time;
    float x;
    float y;
};

class SequenceLoops : public SequenceTest,
                      public ::testing::WithParamInterface<SequenceLoopCase> {};

// x runs 0 → 1 in the first second, y runs 0 → 1 in the second; the sequence has three loops.
TEST_P(SequenceLoops, ValuesAtTime) {
    const SequenceLoopCase& c = GetParam();
    Tweens::NewSequence()
        .Append(Move(x, 0, 1, 1.0f))
        .Append(Move(y, 0, 1, 1.0f))
        .SetLoops(3, c.type)
        .SetAutoKill(false);
    Step(0.25f, static_cast<int>(c.time / 0.25f));
    EXPECT_FLOAT_EQ(x, c.x) << "at " << c.time;
    EXPECT_FLOAT_EQ(y, c.y) << "at " << c.time;
}

// One loop lasts 2 s. At 2.5 Restart is 0.5 into its second loop, so x is 0.5 and y is back at 0.
// Yoyo is then 0.5 back from the end, at 1.5 on the timeline, so x is 1 and y is 0.5. Incremental
// at 5.5 is 1.5 into its third loop: x is 2 + 1 = 3 and y is 2 + 0.5 = 2.5.
INSTANTIATE_TEST_SUITE_P(Loops, SequenceLoops,
                         ::testing::Values(
                             // Restart rewinds every step, the later one too.
                             SequenceLoopCase{LoopType::Restart, 1.5f, 1.0f, 0.5f},
                             SequenceLoopCase{LoopType::Restart, 2.5f, 0.5f, 0.0f},
                             SequenceLoopCase{LoopType::Restart, 6.0f, 1.0f, 1.0f},
                             // Yoyo plays the timeline backwards: y first, then x.
                             SequenceLoopCase{LoopType::Yoyo, 2.5f, 1.0f, 0.5f},
                             SequenceLoopCase{LoopType::Yoyo, 3.5f, 0.5f, 0.0f},
                             SequenceLoopCase{LoopType::Yoyo, 4.5f, 0.5f, 0.0f},
                             SequenceLoopCase{LoopType::Yoyo, 6.0f, 1.0f, 1.0f},
                             // Incremental moves each step on by its own change per loop.
                             SequenceLoopCase{LoopType::Incremental, 2.5f, 1.5f, 1.0f},
                             SequenceLoopCase{LoopType::Incremental, 5.5f, 3.0f, 2.5f},
                             SequenceLoopCase{LoopType::Incremental, 6.0f, 3.0f, 3.0f}));

TEST_F(SequenceTest, RestartLoopsRunTheStartAndEndCallbacksEveryLoop) {
    int starts = 0, ends = 0, steps = 0;
    Tweens::NewSequence()
        .AppendCallback([&] { ++starts; })
        .Append(Move(x, 0, 1, 1.0f))
        .AppendCallback([&] { ++ends; })
        .SetLoops(3)
        .OnStepComplete([&] { ++steps; });
    Step(0.25f, 5);  // 1.25 s
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 1);
    // One large frame from 1.25 to 3.25 crosses the loop ends at 2 and 3. Both are played out: the
    // end callback runs twice, the start callback once at 2, as no fourth loop begins at 3.
    Step(2.0f);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(steps, 3);
}

TEST_F(SequenceTest, YoyoRunsACallbackEachTimeThePlayheadCrossesIt) {
    int hits = 0;
    Tweens::NewSequence()
        .Append(Move(x, 0, 1, 1.0f))
        .AppendCallback([&] { ++hits; })
        .Append(Move(y, 0, 1, 1.0f))
        .SetLoops(2, LoopType::Yoyo);
    Step(1.5f);
    EXPECT_EQ(hits, 1);
    Step(1.5f);  // 3.0: back across the callback at 1.0
    EXPECT_EQ(hits, 2);
    // The last frame landed exactly on the callback, which counted as crossing it, so leaving from
    // there towards 0 must not count it again.
    Step(1.0f);
    EXPECT_EQ(hits, 2);
    EXPECT_FLOAT_EQ(x, 0.0f);
}

TEST_F(SequenceTest, EndlessSequenceLoopsUntilCompleted) {
    bool done = false;
    Sequence s = Tweens::NewSequence().Append(Move(x, 0, 1, 1.0f)).SetLoops(-1).OnComplete([&] {
        done = true;
    });
    // Quarter seconds add up without rounding, so after 100 whole loops x is 0.25 into the next.
    Step(0.25f, 401);  // 100.25 s
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FALSE(done);
    s.Complete();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

// --- Control -------------------------------------------------------------------------------

TEST_F(SequenceTest, CompleteRunsEveryRemainingStepInOrder) {
    Sequence s = Tweens::NewSequence()
                     .Append(Move(x, 0, 1, 1.0f, "a"))
                     .AppendCallback(Log("middle"))
                     .Append(Move(y, 0, 1, 1.0f, "b"))
                     .AppendCallback(Log("last"))
                     .OnComplete(Log("end"));
    Step(0.5f);
    // The rest is played out at once: b gets its start callback as well as its end one, though no
    // frame falls inside it.
    s.Complete();
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "middle", "b start", "b end",
                                             "last", "end"}));
}

TEST_F(SequenceTest, KillWithoutCompleteLeavesValuesWhereTheyStand) {
    Tween a = Move(x, 0, 1, 1.0f, "a");
    Sequence s = Tweens::NewSequence()
                     .Append(a)
                     .AppendCallback(Log("never"))
                     .OnComplete(Log("never"))
                     .OnKill(Log("kill"));
    Step(0.5f);
    // Unlike Complete, this runs only the kill callback: x stays at 0.5 and a never logs its end.
    s.Kill();
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "kill"}));
    EXPECT_FALSE(a.IsActive());  // the sequence's tweens die with it
}

TEST_F(SequenceTest, PausingASequenceFreezesItsTweens) {
    Tween a = Move(x, 0, 1, 1.0f);
    Sequence s = Tweens::NewSequence().Append(a);
    Step(0.25f);
    s.Pause();
    EXPECT_FALSE(a.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    // Time spent paused is not caught up: 0.25 before and 0.5 after make 0.75.
    s.Play();
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.75f);
}

TEST_F(SequenceTest, NestedTweensAreDrivenOnlyByTheirSequence) {
    Tween a = Move(x, 0, 1, 1.0f);
    Tweens::NewSequence().Append(a).SetId("seq");
    EXPECT_TRUE(a.IsInSequence());
    // Killing or pausing a nested tween through its own handle does nothing: it stays active and
    // reaches 0.5 with its sequence. Nor does giving it the sequence's id make it a second match.
    a.Kill();
    a.Pause();
    a.SetLoops(5);
    a.SetId("seq");
    EXPECT_EQ(Tweens::Pause("seq"), 1);  // the sequence, not its tween
    Tweens::Play("seq");
    Step(0.5f);
    EXPECT_TRUE(a.IsActive());
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(SequenceTest, TimeScaleAndUnscaledUpdateApplyToTheWholeTimeline) {
    Tweens::NewSequence().Append(Move(x, 0, 1, 1.0f)).SetTimeScale(2.0f);
    Tweens::NewSequence().Append(Move(y, 0, 1, 1.0f)).SetUpdate(true);
    // The first argument is scaled time, the second unscaled. x gets 0.25 * 2 = 0.5 through its
    // time scale; y runs on unscaled time and takes the 0.5 directly.
    Tweens::Update(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(SequenceTest, StepsAddedAfterTheStartAreRefusedAndTheTweenPlaysAlone) {
    Sequence s = Tweens::NewSequence().Append(Move(x, 0, 1, 1.0f));
    Step(0.25f);
    Tween late = Move(y, 0, 1, 1.0f);
    // The sequence has begun, so its timeline is fixed: the duration stays 1, and late remains a
    // tween of its own.
    s.Append(late);
    EXPECT_FALSE(late.IsInSequence());
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(y, 0.25f);
}

TEST_F(SequenceTest, RestartRewindsTheTimelineAndRunsItAgain) {
    Sequence s = Tweens::NewSequence()
                     .AppendCallback(Log("begin"))
                     .Append(Move(x, 0, 1, 1.0f))
                     .Append(Move(y, 0, 1, 1.0f))
                     .SetAutoKill(false);
    Step(2.0f);
    EXPECT_TRUE(s.IsComplete());
    // Needs SetAutoKill(false), or the sequence would be gone once complete. Both slots return to
    // their start values right away, before another update.
    s.Restart();
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin"}));
}

TEST_F(SequenceTest, DelayedCallWaitsThenCalls) {
    int calls = 0;
    Tweens::DelayedCall(0.5f, [&] { ++calls; });
    Step(0.25f);
    EXPECT_EQ(calls, 0);
    Step(0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SequenceTest, SequenceDelayHoldsItsStart) {
    Tweens::NewSequence().Append(Move(x, 0, 1, 1.0f)).SetDelay(0.5f).OnStart(Log("start"));
    Step(0.25f);
    EXPECT_TRUE(log.empty());
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

// --- Callbacks that change the sequence ----------------------------------------------------

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRestOfTheTimeline) {
    // Declared before it is built because the callback refers to it by reference; s holds the
    // sequence by the time an update runs the callback.
    Sequence s;
    s = Tweens::NewSequence()
            .AppendCallback([&] { s.Kill(); })
            .AppendCallback(Log("never"))
            .Append(Move(x, 0, 1, 1.0f, "a"))
            .OnKill(Log("kill"));
    // The frame reaches both callbacks and tween a, so only the kill keeps the rest from running.
    Step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
    EXPECT_FLOAT_EQ(x, -1.0f);
}

TEST_F(SequenceTest, CallbackCompletingItsSequenceFinishesItOnce) {
    Sequence s;
    s = Tweens::NewSequence()
            .Append(Move(x, 0, 1, 1.0f))
            .AppendCallback([&] {
                log.push_back("middle");
                // Called from inside the update that reached this callback. It plays out the rest
                // of the timeline at once, so y is 1 already at 1.0 s, and nothing runs a second
                // time when the update carries on.
                s.Complete();
            })
            .Append(Move(y, 0, 1, 1.0f))
            .AppendCallback(Log("last"))
            .OnComplete(Log("end"));
    Step(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"middle", "last", "end"}));
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

// --- Targets -------------------------------------------------------------------------------

TEST_F(SequenceTest, SequenceOfADestroyedTargetStopsQuietly) {
    auto thing = std::make_unique<Thing>();
    Sequence s = Tweens::NewSequence()
                     .Append(Move(x, 0, 1, 1.0f).SetTarget(*thing))
                     .AppendCallback(Log("never"))
                     .OnComplete(Log("never"))
                     .OnKill(Log("never"));
    EXPECT_EQ(s.Target(), thing->Id());  // taken from its first tween
    Step(0.5f);
    // The sequence goes with the target it shares: the next update ends it without any callback,
    // not even the kill one, and x keeps its value.
    thing.reset();
    Step(1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(SequenceTest, NestedTweenOfADestroyedTargetIsSkippedAndTheSequencePlaysOn) {
    Thing owner;
    auto other = std::make_unique<Thing>();
    int calls = 0;
    // An owner of its own keeps the sequence from depending on its first tween's target, so
    // destroying other ends only that tween.
    Tweens::NewSequence()
        .SetTarget(owner)
        .Append(Tweens::Value([&](float) { ++calls; }, 0.0f, 1.0f, 1.0f).SetTarget(*other))
        .Append(Move(y, 0, 1, 1.0f))
        .AppendCallback(Log("end"));
    Step(0.5f);
    EXPECT_EQ(calls, 1);
    other.reset();
    Step(2.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
}

// The skipped tween itself is over: no longer active, and none of its callbacks run, neither
// while the sequence plays on nor when it ends.
TEST_F(SequenceTest, NestedTweenOfADestroyedTargetIsNoLongerActive) {
    Thing owner;
    auto other = std::make_unique<Thing>();
    Tween nested = Tweens::Value([](float) {}, 0.0f, 1.0f, 1.0f)
                       .SetTarget(*other)
                       .OnUpdate(Log("update"))
                       .OnComplete(Log("complete"))
                       .OnKill(Log("kill"));
    Sequence s = Tweens::NewSequence().SetTarget(owner).Append(nested).Append(Move(y, 0, 1, 1.0f));
    Step(0.5f);
    // Drops what the nested tween logged while its target lived, so an empty log at the end shows
    // that none of its callbacks ran afterwards.
    log.clear();
    other.reset();
    Step(0.25f);
    EXPECT_FALSE(nested.IsActive());
    EXPECT_TRUE(s.IsActive());
    Step(2.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Small frames mostly stay inside one step and one loop, where the update takes its short way;
// large frames cross steps, loops and delays on the general way. Both must show the same values
// at the same times: joined and inserted steps, a delayed step, incremental loops, callbacks.
TEST_F(SequenceTest, SmallAndLargeFramesShowTheSameValues) {
    // The tweens write into these fields by reference, so a Run must stay where it is once built.
    struct Run {
        float a = 0, b = 0, c = 0, d = 0;
        int calls = 0;
        Sequence s;
        Tween plain;
    };
    auto build = [](Run& r) {
        auto value = [](float& slot, float from, float to, float seconds) {
            return Tweens::Value([&slot](float v) { slot = v; }, from, to, seconds)
                .SetEase(Ease::InOutSine);
        };
        // One loop lasts 0.8 + 0.2 + 2 * 0.4 = 1.8 s, so three take 5.4 s and end within the 6 s
        // sampled below. The two tweens on b do not overlap: 0 to 0.3 and 0.55 to 1.15.
        r.s = Tweens::NewSequence()
                  .Append(value(r.a, 0, 1, 0.8f))
                  .Join(value(r.b, 2, 0, 0.3f))
                  .AppendCallback([&r] { ++r.calls; })
                  .Append(value(r.c, 0, 1, 0.4f).SetDelay(0.2f).SetLoops(2, LoopType::Incremental))
                  .Insert(0.55f, value(r.b, 5, 6, 0.6f))
                  .SetLoops(3, LoopType::Incremental);
        // Lasts 4 * 0.7 = 2.8 s, so the later rounds compare a value at rest.
        r.plain = value(r.d, 0, 4, 0.7f).SetLoops(4, LoopType::Yoyo);
    };
    Run small;
    Run large;
    build(small);
    build(large);
    // The runs take turns: one moves while the other is paused.
    auto play = [](Run& r, bool on) {
        if (on) {
            r.s.Play();
            r.plain.Play();
        } else {
            r.s.Pause();
            r.plain.Pause();
        }
    };
    // No step, loop or delay begins or ends on a sampled time (multiples of 1/4 s).
    for (int k = 1; k <= 24; ++k) {
        SCOPED_TRACE(k);
        // Update moves whatever is playing, so the other run must be paused first or it would get
        // the time of both.
        play(large, false);
        play(small, true);
        for (int i = 0; i < 12; ++i) {
            Tweens::Update(1.0f / 48.0f, 1.0f / 48.0f);  // 12 frames of 1/48 s: one of 1/4 s
        }
        play(small, false);
        play(large, true);
        Tweens::Update(0.25f, 0.25f);
        // Compared with a tolerance because 1/48 has no exact float, so twelve of them need not
        // add up to exactly 0.25.
        EXPECT_NEAR(small.a, large.a, 1e-4f);
        EXPECT_NEAR(small.b, large.b, 1e-4f);
        EXPECT_NEAR(small.c, large.c, 1e-4f);
        EXPECT_NEAR(small.d, large.d, 1e-4f);
        EXPECT_EQ(small.calls, large.calls);
    }
    // Once per loop. Without this check both runs could miss the callback alike and still agree.
    EXPECT_EQ(small.calls, 3);
}

// Frames inside one step run from values gathered when the step began; any change made to the
// sequence or to that step's tween in the middle of the step must show on the very next frame.
TEST_F(SequenceTest, ChangesInTheMiddleOfAStepShowOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(Sequence, Tween)> change;
        float value;  // after one more frame of 0.1 s, from 0.5 s into the first step
        int calls;
    };
    int calls = 0;
    // With no change the frame ends 0.6 of the way from 0 to 10, at 6. InQuad gives 0.6 * 0.6 * 10
    // = 3.6, a doubled time scale reaches 0.7, a restart leaves just the new 0.1, and a complete
    // runs on through the second tween to 20. The pauses and the kill hold 5. An update callback
    // added now must count exactly one frame.
    const Case cases[] = {
        {"nothing", [](Sequence, Tween) {}, 6.0f, 0},
        {"the tween's ease", [](Sequence, Tween t) { t.SetEase(Ease::InQuad); }, 3.6f, 0},
        {"the tween's update callback",
         [&calls](Sequence, Tween t) { t.OnUpdate([&calls] { ++calls; }); }, 6.0f, 1},
        {"the sequence's update callback",
         [&calls](Sequence s, Tween) { s.OnUpdate([&calls] { ++calls; }); }, 6.0f, 1},
        {"the sequence's time scale", [](Sequence s, Tween) { s.SetTimeScale(2.0f); }, 7.0f, 0},
        {"a pause", [](Sequence s, Tween) { s.Pause(); }, 5.0f, 0},
        {"a pause of all", [](Sequence, Tween) { Tweens::PauseAll(); }, 5.0f, 0},
        {"a restart", [](Sequence s, Tween) { s.Restart(); }, 1.0f, 0},
        {"a complete", [](Sequence s, Tween) { s.Complete(); }, 20.0f, 0},
        {"a kill", [](Sequence s, Tween) { s.Kill(); }, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tweens left from the case before would go on writing to the same value.
        Tweens::Clear();
        calls = 0;
        value = -1.0f;
        Tween first = Ten();
        Sequence s = Tweens::NewSequence().Append(first).Append(
            Tweens::Value([this](float v) { value = v; }, 10.0f, 20.0f, 1.0f));
        // Five frames rather than one, so the step is well under way when the change comes.
        Step(0.1f, 5);
        ASSERT_NEAR(value, 5.0f, 1e-4f);
        // The step's tween tells its own time too, while its frames run from gathered values.
        EXPECT_NEAR(first.Elapsed(), 0.5f, 1e-4f);
        c.change(s, first);
        Step(0.1f);
        EXPECT_NEAR(value, c.value, 1e-4f);
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
}  // namespace engine::testing
