/*
 * Tests the Director, which boots the application over several frames and turns the engine's
 * notifications into events on a shared bus. A test gives it a list of entries, calls Initialize,
 * and then drives frames by hand with Tick, while handlers attached in SetUp write each event into
 * the journal. That makes the exact frame of each step and event visible. Failures inside the boot
 * are checked through the log, the unhandled-error count and the boot-failed observer. The last
 * part checks the scene object that turns native messages into events.
 */
#include "appframe/director.h"

#include <gtest/gtest.h>

#include <thread>

#include "appframe/events.h"
#include "engine/app/application.h"
#include "engine/app/native_messages.h"
#include "engine/app/player_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "support/scene_fixture.h"

namespace Quoriel::Directors {
namespace {

// Shared by the step functions, which are plain functions without access to the fixture, and by
// the event handlers.
std::vector<std::string> journal;
// Counts the runs of the steps by entry position, so index 1 belongs to BManager, which has no
// step. The tests use them to check that a step runs once.
int steps[3];

void InitA() {
    ++steps[0];
    journal.push_back("init A");
}
void InitC() {
    ++steps[2];
    journal.push_back("init C");
}
void BindC() {
    journal.push_back("bind C");
}
void InitFails() {
    throw Exception("settings missing");
}

// The three entries cover the shapes an entry may take: a step alone, a name alone, and a step
// with a bind function, which runs right after the step in the same frame.
constexpr InitializationEntry kList[] = {
    {"AManager", InitA},
    {"BManager"},
    {"CManager", InitC, BindC},
};

class DirectorTest : public engine::testing::SceneTest {
protected:
    // The Director's state and the event bus are static and outlive a test, so what an earlier
    // test left is reset before the list is set. The error count is cleared last, so each test
    // starts from zero.
    void SetUp() override {
        SceneTest::SetUp();
        Director::ResetForTests();
        journal.clear();
        std::fill(std::begin(steps), std::end(steps), 0);
        Director::SetInitializationList(kList);
        Track(Events::ApplicationLoaded, "ApplicationLoaded");
        Track(Events::ApplicationStarted, "ApplicationStarted");
        Track(Events::PreReset, "PreReset");
        Track(Events::Reset, "Reset");
        Track(Events::PostReset, "PostReset");
        Track(Events::Update, "Update");
        Track(Events::LateUpdate, "LateUpdate");
        Track(Events::ApplicationResumed, "ApplicationResumed");
        Track(Events::ApplicationFinished, "ApplicationFinished");
        Track(Events::DirectorStarted, "DirectorStarted");
        // This event carries a bool, so it does not fit Track, which takes events without
        // arguments.
        Events::ApplicationPaused += paused;
        engine::Log::ResetUnhandledCount();
    }
    // The handlers must come off here: the bus lives longer than the fixture, and a handler left
    // on it would write into the journals of later tests.
    void TearDown() override {
        for (auto& [event, handler] : tracked) {
            *event -= handler;
        }
        Events::ApplicationPaused -= paused;
        SceneTest::TearDown();  // destroys the director, which unsubscribes
        Director::ResetForTests();
        engine::Log::ResetUnhandledCount();
    }
    // The handler is kept next to its event because removing it takes the same Subscriber; a new
    // one made from an equal lambda would not do.
    void Track(Event<>& event, const char* name) {
        Event<>::Subscriber handler([name] { journal.push_back(name); });
        event += handler;
        tracked.emplace_back(&event, handler);
    }
    // Runs one frame of a sixtieth of a second. Nothing advances between calls, so the tests can
    // count frames exactly.
    void Tick() { engine::PlayerLoop::Tick(1.0f / 60.0f); }

    std::vector<std::pair<Event<>*, Event<>::Subscriber>> tracked;
    Event<bool>::Subscriber paused{[](bool value) {
        journal.push_back(value ? "ApplicationPaused(true)" : "ApplicationPaused(false)");
    }};
};

using Lines = std::vector<std::string>;

TEST_F(DirectorTest, BootReportsEachEntryTwoFramesApartThenLoadsStartsAndResets) {
    std::vector<std::pair<float, std::string>> reports;
    Director::Initialize([&](float p, const std::string& name) {
        reports.emplace_back(p, name);
        journal.push_back("report " + name);
    });
    // Entry 1 is reported in the frame of Initialize itself.
    EXPECT_EQ(journal, (Lines{"report AManager"}));
    std::vector<Lines> frames;
    // The boot's frames are marked as loading (a window runs them unpaced) until it ends.
    std::vector<bool> loading;
    // Eight frames cover the whole boot and two ordinary frames. Entries are reported in one frame
    // and run in the next, so the three entries take the frame of Initialize and five ticks; the
    // sixth tick ends the boot. Loading is sampled after each tick, which is why it already reads
    // false for the sixth.
    for (int i = 0; i < 8; ++i) {
        journal.clear();
        Tick();
        frames.push_back(journal);
        loading.push_back(engine::Application::IsLoading());
    }
    EXPECT_EQ(loading, (std::vector<bool>{true, true, true, true, true, false, false, false}));
    EXPECT_EQ(frames[0], (Lines{"DirectorStarted", "init A"}));
    EXPECT_EQ(frames[1], (Lines{"report BManager"}));
    EXPECT_EQ(frames[2], (Lines{}));  // BManager has no step
    EXPECT_EQ(frames[3], (Lines{"report CManager"}));
    EXPECT_EQ(frames[4], (Lines{"init C", "bind C"}));
    // The routine ends in frame 6, after that frame's Update would have been raised; routines
    // run before the late frame, so LateUpdate already follows in the same frame.
    EXPECT_EQ(frames[5], (Lines{"ApplicationLoaded", "ApplicationStarted", "PreReset", "Reset",
                                "PostReset", "LateUpdate"}));
    EXPECT_EQ(frames[6], (Lines{"Update", "LateUpdate"}));
    EXPECT_EQ(frames[7], (Lines{"Update", "LateUpdate"}));

    ASSERT_EQ(reports.size(), 3u);
    for (size_t i = 0; i < reports.size(); ++i) {
        // The progress is the number of entries already finished divided by the total: 0, 1/3 and
        // 2/3. A value of 1 is not reported; the end of the boot is told by ApplicationLoaded.
        EXPECT_FLOAT_EQ(reports[i].first, static_cast<float>(i) / 3.0f);
        EXPECT_EQ(reports[i].second, kList[i].name);
    }
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[2], 1);
    EXPECT_TRUE(Director::IsApplicationLoaded());
    EXPECT_TRUE(Director::IsApplicationStartedAndReset());
    EXPECT_EQ(engine::Log::UnhandledCount(), 0);
}

TEST_F(DirectorTest, LifecycleNotificationsMapToEventsAndQuitEndsTheFrames) {
    // A null progress callback is allowed: the boot runs the same way without reports.
    Director::Initialize(nullptr);
    // The boot of kList ends in the sixth tick, so seven leave one ordinary frame behind it.
    for (int i = 0; i < 7; ++i) {
        Tick();
    }
    ASSERT_TRUE(Director::IsApplicationStartedAndReset());
    journal.clear();
    // Losing focus and being paused each raise ApplicationPaused with false, and each return
    // raises ApplicationResumed. The events are not merged, so a pause together with a loss of
    // focus gives two of each.
    engine::PlayerLoop::NotifyFocus(false);
    engine::PlayerLoop::NotifyPause(true);
    engine::PlayerLoop::NotifyPause(false);
    engine::PlayerLoop::NotifyFocus(true);
    engine::PlayerLoop::NotifyQuit();
    EXPECT_EQ(journal, (Lines{"ApplicationPaused(false)", "ApplicationPaused(false)",
                              "ApplicationResumed", "ApplicationResumed", "ApplicationFinished"}));
    // Quitting also clears the loaded and started flags, so code that asks after the end sees an
    // application that is not running.
    EXPECT_FALSE(Director::IsApplicationLoaded());
    EXPECT_FALSE(Director::IsApplicationStarted());
    journal.clear();
    Tick();
    EXPECT_EQ(journal, Lines{}) << "no Update after ApplicationFinished";
}

TEST_F(DirectorTest, AFailingStepEndsTheBoot) {
    static constexpr InitializationEntry failing[] = {
        {"AManager", InitA}, {"Broken", InitFails}, {"CManager", InitC}};
    Director::SetInitializationList(failing);
    engine::LogCapture log;
    Director::Initialize(nullptr);
    // Twelve ticks are more than the boot of three entries needs, so a routine that went on after
    // the error would have reached CManager. The journal shows that it did not, and that no
    // ApplicationLoaded or Update followed.
    for (int i = 0; i < 12; ++i) {
        Tick();
    }
    EXPECT_EQ(journal, (Lines{"DirectorStarted", "init A"}));
    EXPECT_EQ(engine::Log::UnhandledCount(), 1);
    EXPECT_TRUE(log.Contains("settings missing"));
    EXPECT_FALSE(Director::IsApplicationLoaded());
    EXPECT_FALSE(engine::Application::IsLoading()) << "the ended boot still paces nothing";
}

TEST_F(DirectorTest, AnEmptyListIsAnError) {
    Director::SetInitializationList({});
    engine::LogCapture log;
    Director::Initialize(nullptr);
    // No Tick comes before this check: an empty list is found inside Initialize itself.
    EXPECT_EQ(engine::Log::UnhandledCount(), 1);
    EXPECT_TRUE(
        log.Contains("Unfortunately, it was not possible to determine a sufficient "
                     "number of classes for initialization."));
}

// A boot that stops is told once, with the error that stopped it, wherever in the routine it
// was raised: nothing else would ever end the preloader's wait.
TEST_F(DirectorTest, AFailedBootIsToldOnceWithItsError) {
    static constexpr InitializationEntry failing[] = {{"AManager", InitA}, {"Broken", InitFails}};
    static constexpr InitializationEntry plain[] = {{"AManager", InitA}};
    struct Case {
        const char* where;
        std::span<const InitializationEntry> list;
        bool failingReset;
        const char* message;
    };
    // The error is raised in three different places: in an entry's step, before the first entry,
    // and in a handler of the first reset, when the entries are already done. All cases run in one
    // test, so each iteration has to reset the Director and the count itself.
    for (const Case& c :
         {Case{"a step", failing, false, "settings missing"},
          Case{"an empty list", {}, false, "Unfortunately, it was not possible to determine"},
          Case{"the first reset", plain, true, "no level"}}) {
        SCOPED_TRACE(c.where);
        Director::ResetForTests();
        engine::Log::ResetUnhandledCount();
        Director::SetInitializationList(c.list);
        // Created outside the condition so that the same Subscriber is at hand for the removal
        // below, which also runs for the cases that did not add it.
        Event<>::Subscriber failReset([] { throw Exception("no level"); });
        if (c.failingReset) {
            Events::PostReset += failReset;
        }
        std::vector<std::string> told;
        // The observer holds a reference to told, a local of this iteration. It is therefore
        // cleared after the ticks, before told goes away.
        Director::SetBootFailedObserver([&](const std::string& m) { told.push_back(m); });
        Director::Initialize(nullptr);
        for (int i = 0; i < 12; ++i) {
            Tick();
        }
        Director::SetBootFailedObserver(nullptr);
        Events::PostReset -= failReset;
        ASSERT_EQ(told.size(), 1u);
        // Calling rfind with position 0 tests for a prefix. The expected text for the empty list
        // is just the beginning of its message.
        EXPECT_EQ(told[0].rfind(c.message, 0), 0u) << told[0];
        EXPECT_EQ(engine::Log::UnhandledCount(), 1) << "still logged as the routine's error";
        // A failed boot may leave its director in the scene. Destroying its owner at once keeps it
        // from taking part in the next case.
        if (Director* director = Director::Instance()) {
            engine::Scene::Active().DestroyImmediate(director->Owner());
        }
    }
}

TEST_F(DirectorTest, DefaultInitialisationIsNeededInTheFirstSceneOrOutsideTheList) {
    struct Case {
        int buildIndex;
        bool needed;
    };
    // The index is the scene's place in the build list: 0 is the first scene and -1 stands for one
    // outside the list. Both need the default initialisation, any later scene here does not.
    for (Case c : {Case{0, true}, Case{-1, true}, Case{1, false}, Case{3, false}}) {
        engine::Scene::Load("S", c.buildIndex);
        EXPECT_EQ(Director::IsDefaultInitialisationNeeded(), c.needed) << c.buildIndex;
    }
}

}  // namespace
}  // namespace Quoriel::Directors

namespace Quoriel {
namespace {

using EventsObjectTest = engine::testing::SceneTest;

TEST_F(EventsObjectTest, TheEventsObjectTurnsNativeMessagesIntoEvents) {
    // Makes the object named "events" in the active scene. Native messages are addressed by that
    // object name, so without it the two sent below would have no receiver.
    Events::CreateSceneObject();
    ASSERT_NE(engine::Scene::Active().Find("events"), nullptr);
    std::vector<std::string> raised;
    Event<>::Subscriber accepted([&] { raised.push_back("PrivacyAccepted"); });
    Event<>::Subscriber shared([&] { raised.push_back("ShareSucceed"); });
    Events::PrivacyAccepted += accepted;
    Events::ShareSucceed += shared;
    // Messages from another thread wait for the main thread's frame.
    std::thread([] {
        // The part behind the bar does not keep "Accepted" from being recognised. The join below
        // ends the thread before the check, so an empty list there proves that the messages wait
        // for a frame, not that they were still unsent.
        engine::NativeMessages::Send("events", "OnPrivacy", "Accepted|v2");
        engine::NativeMessages::Send("events", "OnShare", "Succeed");
    }).join();
    EXPECT_TRUE(raised.empty());
    engine::PlayerLoop::Tick(1.0f / 60.0f);
    EXPECT_EQ(raised, (std::vector<std::string>{"PrivacyAccepted", "ShareSucceed"}));
    // Both handlers refer to the local list raised, so they must leave the bus before the test
    // returns.
    Events::PrivacyAccepted -= accepted;
    Events::ShareSucceed -= shared;

    // Outside the first scene there is no events object.
    engine::Scene::Load("Level", 2);
    Events::CreateSceneObject();
    EXPECT_EQ(engine::Scene::Active().Find("events"), nullptr);
}

}  // namespace
}  // namespace Quoriel
