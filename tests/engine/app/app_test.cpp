/*
 * Tests how the application layer runs a frame and starts up: the order of phases in the player
 * loop, input from fingers and keys, native messages, start-up hooks and the choice of the data
 * directory. The loop and hook tests share one journal of strings: components, systems and hooks
 * append to it as they are called, so comparing it with a list checks the order as well as the
 * calls. Much of the state tested is static and outlives a test, hence the resets around several
 * of them. The data directory tests change the environment first and then have the path worked out
 * anew.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/app/application.h"
#include "engine/app/headless.h"
#include "engine/app/native_messages.h"
#include "engine/app/player_loop.h"
#include "engine/app/startup.h"
#include "engine/core/log.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

std::vector<std::string> journal;

struct LoopRecorder : Component {
    FLOSS_OBJECT(LoopRecorder, Component, "Tests.LoopRecorder")

public:
    void OnFirstFrame() override { journal.push_back("first"); }
    void OnPhysicsStep() override { journal.push_back("physics-hook"); }
    void OnFrame() override {
        journal.push_back("frame");
        // Each frame starts a routine of its own, whose entry comes only after the wait, so one
        // frame later.
        StartRoutine(Step());
    }
    void OnLateFrame() override { journal.push_back("late"); }
    void OnFocusChanged(bool focused) override { journal.push_back(focused ? "focus" : "blur"); }
    void OnPauseChanged(bool paused) override { journal.push_back(paused ? "pause" : "unpause"); }
    void OnQuit() override { journal.push_back("quit"); }
    bool OnMessage(std::string_view method, const std::string& argument) override {
        journal.push_back(std::string(method) + "(" + argument + ")");
        return method == "OnShare";
    }
    Routine Step() {
        co_await NextFrame{};
        journal.push_back("routine");
    }
};

struct SystemRecorder : LoopSystem {
    void PhysicsStep(float) override { journal.push_back("physics"); }
    void AfterPhysicsStep() override { journal.push_back("contacts"); }
    void AfterInput() override {
        journal.push_back(Input::Pointer().pressed ? "input:pressed" : "input");
    }
    void AfterFrame(float, float) override { journal.push_back("tweens"); }
    void Render() override { journal.push_back("render"); }
};

class PlayerLoopTest : public testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        journal.clear();
        Input::Reset();
        PlayerLoop::AddSystem(system);
    }
    void TearDown() override {
        // The loop was given the fixture's own member, so it is taken out before the fixture and
        // the member go away.
        PlayerLoop::RemoveSystem(system);
        SceneTest::TearDown();
    }
    SystemRecorder system;
};

using Lines = std::vector<std::string>;

TEST_F(PlayerLoopTest, OneTickRunsThePhasesInOrder) {
    ActiveScene().CreateObject("o").AddComponent<LoopRecorder>();
    ScriptedInput input;
    // The press is scheduled for the second frame, which is why only that one records
    // input:pressed.
    input.Press(2, {10, 20});
    HeadlessRunner runner;
    runner.SetInput(&input);
    runner.Run(2);
    // The routine started in frame 1 resumes in frame 2, after the systems' AfterFrame and before
    // the late hooks; the one started in frame 2 would resume in a third frame. OnFirstFrame runs
    // once, just before the first OnFrame.
    EXPECT_EQ(journal,
              (Lines{// frame 1: the component has not started, so no physics hook yet
                     "physics", "contacts", "input", "first", "frame", "tweens", "late", "render",
                     // frame 2
                     "physics-hook", "physics", "contacts", "input:pressed", "frame", "tweens",
                     "routine", "late", "render"}));
    EXPECT_TRUE(Input::Pointer().held);
    EXPECT_EQ(Input::Pointer().position, glm::vec2(10, 20));
}

// Without a frame count the run lasts until the application quits (an autopilot counting levels).
TEST_F(PlayerLoopTest, AHeadlessRunWithoutAFrameCountRunsUntilTheQuit) {
    HeadlessRunner runner;
    long seen = 0;
    runner.SetAfterFrame([&](long) {
        if (++seen == 5) {
            Application::Quit();
        }
        // Returns true every time, so the fifth frame ends the run through Quit and not through
        // this callback.
        return true;
    });
    EXPECT_EQ(runner.Run(-1), 5);
    Application::ResetQuit();
}

TEST_F(PlayerLoopTest, NotificationsAndNativeMessagesReachRunningComponents) {
    ActiveScene().CreateObject("events").AddComponent<LoopRecorder>();
    // One tick starts the component; the entries it makes are dropped so the journal holds just
    // the notifications.
    PlayerLoop::Tick(1.0f / 60.0f);
    journal.clear();
    PlayerLoop::NotifyFocus(false);
    PlayerLoop::NotifyPause(true);
    PlayerLoop::NotifyQuit();
    PlayerLoop::NotifyQuit();  // the closed window and the end of the run both tell it
    EXPECT_EQ(journal, (Lines{"blur", "pause", "quit"}));
    Application::ResetQuit();
    // The reset arms the notification again: three entries from before plus this quit make four.
    PlayerLoop::NotifyQuit();
    EXPECT_EQ(journal.back(), "quit") << "a run after a reset hears its own quit";
    EXPECT_EQ(journal.size(), 4u);

    journal.clear();
    LogCapture log;
    NativeMessages::Send("events", "OnShare", "Succeed");
    NativeMessages::Send("nobody", "OnShare", "Failed");
    EXPECT_TRUE(journal.empty()) << "messages wait for the main thread's loop";
    // Counts the messages that found a receiver: two were sent, one of them to an object that does
    // not exist.
    EXPECT_EQ(NativeMessages::Deliver(), 1);
    EXPECT_EQ(journal, (Lines{"OnShare(Succeed)"}));
    EXPECT_TRUE(log.Contains("Native message OnShare to 'nobody' has no receiver"));
}

TEST(InputTest, WithMultiTouchOffOnlyTheFirstFingerCounts) {
    Input::Reset();
    Input::SetMultiTouchEnabled(false);
    Input::BeginFrame();
    Input::Apply({InputEvent::Kind::PointerDown, {1, 1}, 0});
    // Finger 1 goes down while finger 0 is held, so none of its events count: the position stays
    // (1, 1), and its release below does not let go of the pointer.
    Input::Apply({InputEvent::Kind::PointerDown, {5, 5}, 1});
    Input::Apply({InputEvent::Kind::PointerMove, {6, 6}, 1});
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::Pointer().position, glm::vec2(1, 1));
    Input::Apply({InputEvent::Kind::PointerUp, {5, 5}, 1});
    EXPECT_TRUE(Input::Pointer().held);
    // A new frame clears pressed, while held lasts until finger 0 goes up.
    Input::BeginFrame();
    Input::Apply({InputEvent::Kind::PointerMove, {3, 1}, 0});
    Input::Apply({InputEvent::Kind::PointerUp, {3, 1}, 0});
    EXPECT_FALSE(Input::Pointer().held);
    EXPECT_TRUE(Input::Pointer().released);
    EXPECT_FALSE(Input::Pointer().pressed);
    // The delta is read after the next BeginFrame and covers the move made before it: (3, 1) minus
    // (1, 1) is (2, 0).
    Input::BeginFrame();
    EXPECT_EQ(Input::Pointer().delta, glm::vec2(2, 0));
    Input::Apply({InputEvent::Kind::KeyDown, {}, 0, static_cast<int>(Key::Space)});
    EXPECT_TRUE(Input::GetKey(Key::Space));
    Input::SetMultiTouchEnabled(true);
    Input::Reset();
}

void HookA() {
    journal.push_back("a");
}
void HookB() {
    journal.push_back("b");
}
void HookFails() {
    throw std::runtime_error("no settings");
}

TEST(StartupTest, HooksRunByPhaseInOrderAndAFailureStopsThePhase) {
    journal.clear();
    Startup::Clear();
    // Adding order and phase order differ here: a phase runs just its own hooks, in the order they
    // were added.
    Startup::Add(StartupPhase::AfterSceneLoad, "b", HookB);
    Startup::Add(StartupPhase::AfterCodeLoad, "a", HookA);
    Startup::Add(StartupPhase::AfterSceneLoad, "fails", HookFails);
    Startup::Add(StartupPhase::AfterSceneLoad, "a", HookA);
    EXPECT_TRUE(Startup::Run(StartupPhase::SubsystemRegistration));
    EXPECT_TRUE(Startup::Run(StartupPhase::AfterCodeLoad));
    Log::ResetUnhandledCount();
    LogCapture log;
    // Runs b, then the hook that throws; the exception ends the phase, so its own a is not
    // reached. The a in the journal comes from AfterCodeLoad.
    EXPECT_FALSE(Startup::Run(StartupPhase::AfterSceneLoad));
    EXPECT_EQ(journal, (Lines{"a", "b"}));
    EXPECT_TRUE(log.Contains("Start-up hook fails: no settings"));
    Startup::Clear();
    Log::ResetUnhandledCount();
}

TEST(ApplicationTest, DataDirectoryFollowsXdgDataHome) {
    const auto dir = std::filesystem::temp_directory_path() / "floss-app-test";
    std::filesystem::remove_all(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    // Called after the environment is changed, so that the path is worked out from the new value.
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::PersistentDataPath(), (dir / Application::PackageName()).string());
    EXPECT_TRUE(std::filesystem::is_directory(Application::PersistentDataPath()));
    EXPECT_FALSE(Application::Version().empty());
    const NetworkReachability none = NetworkReachability::NotReachable;
    Application::OverrideReachability(&none);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    Application::OverrideReachability(nullptr);
    std::filesystem::remove_all(dir);
}

// XDG's rule on the desktop: an empty XDG_DATA_HOME counts as unset, and HOME's data folder
// stands in for it.
TEST(ApplicationTest, DataDirectoryFallsBackToHomesDataFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs side by side from sharing a folder.
    const fs::path home =
        fs::temp_directory_path() / ("floss-app-home-" + std::to_string(::getpid()));
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    for (const char* xdg : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(xdg == nullptr ? "unset" : "empty");
        xdg == nullptr ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", xdg, 1);
        Application::SetPersistentDataPath("");
        EXPECT_EQ(Application::PersistentDataPath(),
                  (home / ".local" / "share" / Application::PackageName()).string());
    }
    ::setenv("HOME", saved.c_str(), 1);
    // HOME is back by now, so the path no longer lies in the folder removed next.
    Application::SetPersistentDataPath("");
    fs::remove_all(home);
}

// Without HOME and XDG_DATA_HOME the data goes to the temporary directory, which every user
// may write: only to a private folder of this user's own.
TEST(ApplicationTest, WithoutAHomeTheDataGoesToAPrivateFolderOfOurOwn) {
    namespace fs = std::filesystem;
    const fs::path tmp =
        fs::temp_directory_path() / ("floss-app-tmp-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::string saved[] = {std::getenv("HOME") ? std::getenv("HOME") : "",
                                 std::getenv("TMPDIR") ? std::getenv("TMPDIR") : ""};
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path ours = tmp / (Application::PackageName() + "-" + std::to_string(::geteuid()));

    struct Case {
        const char* what;
        std::function<void()> before;  // what is there already
        bool used;                     // whether `ours` is the data directory then
    };
    // Each case prepares what lies at ours. The mode given to mkdir is cut by the umask, so chmod
    // sets 0777 exactly. A private folder of our own is used; the other things are refused, the
    // link too, although its target alone would pass.
    const Case cases[] = {
        {"nothing there", [] {}, true},
        {"our own private folder", [&] { ::mkdir(ours.c_str(), 0700); }, true},
        {"a folder others may open",
         [&] { ::mkdir(ours.c_str(), 0777), ::chmod(ours.c_str(), 0777); }, false},
        {"a link to a private folder",
         [&] {
             fs::create_directory(tmp / "elsewhere");
             ::chmod((tmp / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(tmp / "elsewhere", ours);
         },
         false},
        {"a file", [&] { std::ofstream(ours) << "x"; }, false},
        // Root can make it another user's; others see the same through the mode case.
        {"another user's folder",
         [&] {
             ::mkdir(ours.c_str(), 0700);
             // Giving a folder away normally takes root. Other users get a folder with mode 0750
             // instead, which is refused as more open than 0700.
             if (::geteuid() == 0) {
                 [[maybe_unused]] const int changed = ::chown(ours.c_str(), 65534, 65534);
             } else {
                 ::chmod(ours.c_str(), 0750);
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty tmp; for a link, remove_all takes away the link and not
        // its target.
        for (const auto& e : fs::directory_iterator(tmp)) {
            fs::remove_all(e.path());
        }
        c.before();
        LogCapture log;
        Application::SetPersistentDataPath("");
        const fs::path data = Application::PersistentDataPath();
        struct stat st {};
        // lstat does not follow links, so a data directory that is itself a link would fail the
        // directory check.
        ASSERT_EQ(::lstat(data.c_str(), &st), 0) << data;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "private";
        // The checks on type, owner, mode and parent hold for every case: when ours is refused,
        // another private folder in tmp is used.
        EXPECT_EQ(data.parent_path(), tmp);
        if (c.used) {
            EXPECT_EQ(data, ours);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_NE(data, ours);
            EXPECT_TRUE(log.Contains("is refused")) << "said, naming the folder";
            EXPECT_TRUE(log.Contains(ours.string()));
        }
    }
    saved[0].empty() ? ::unsetenv("HOME") : ::setenv("HOME", saved[0].c_str(), 1);
    saved[1].empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", saved[1].c_str(), 1);
    // With the variables back, the path is worked out again before tmp is removed.
    Application::SetPersistentDataPath("");
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace engine
