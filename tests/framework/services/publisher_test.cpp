// The publisher adapter over the stand-in SDK (its call log, the ad panel and its callbacks),
// the analytics order after a level, and the desktop services.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "appframe/events_receiver.h"
#include "engine/app/native_messages.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/pointer_router.h"
#include "framework/ads/ads.h"
#include "framework/ads/analytics.h"
#include "framework/audio/sound.h"
#include "services/desktop/desktop_services.h"
#include "services/facades.h"
#include "services/publisher/olvesk.h"
#include "services/publisher/pellamor.h"
#include "services/services_fixture.h"

namespace Quoriel {
namespace {

using Dependencies::Olvesk::Olvesk;

// Reads back the SDK's call log, where each line is one JSON document, in the order the calls were
// made. Without a log file the list is empty, and a line that is not valid JSON throws and fails
// the test.
std::vector<nlohmann::json> Calls() {
    std::vector<nlohmann::json> calls;
    std::ifstream in(Pellamor::Sdk::CallsFilePath());
    for (std::string line; std::getline(in, line);) {
        calls.push_back(nlohmann::json::parse(line));
    }
    return calls;
}

class PublisherTest : public testing::ServicesTest {
protected:
    static void SetUpTestSuite() {
        ServicesTest::SetUpTestSuite();
        Pellamor::RegisterTypes();
        Analytics::Initialize();
        // Connects the analytics slots to the SDK. This happens once for all tests, so a test that
        // clears those slots has to connect them again.
        Dependencies::Olvesk::AnalyticsForwarding::Internal_RuntimeInitialize();
    }
    void SetUp() override {
        ServicesTest::SetUp();
        Pellamor::Sdk::ResetForTests();
        Ad::ResetForTests();
    }
    void TearDown() override {
        // EnableAdAdapter leaves its handlers in these static slots. Tests that expect no adapter
        // depend on finding them empty.
        Interstitial::show.Clear();
        Interstitial::isAvailable.Clear();
        Incentivized::show.Clear();
        Incentivized::isAvailable.Clear();
        ClearDesktopServices();
        ServicesTest::TearDown();
    }

    // Every slot Desktop::RegisterDesktopServices fills: a registration is once per process in
    // the game, so a test that registers them leaves none for the next one to see twice.
    static void ClearDesktopServices() {
        Alert::show.Clear();
        Internal::getStoreLink.Clear();
        Internal::getBuild.Clear();
        for (auto* slot : {&Media::openReview, &Media::openStore, &Media::openApplication,
                           &Media::openTwitter}) {
            slot->Clear();
        }
        // A second loop, because a braced list has one element type and slots of another signature
        // cannot join it.
        for (auto* slot :
             {&Media::openFacebook, &Media::openInstagram, &Media::openYoutube, &Media::openLink}) {
            slot->Clear();
        }
        Share::shareText.Clear();
        Share::sharePicture.Clear();
        Share::sharePictureWithText.Clear();
        Music::isAvailable.Clear();
        Vibration::isAvailable.Clear();
        Vibration::vibrate.Clear();
    }
};

TEST_F(PublisherTest, LevelEndsReachTheSdkWithTheirArguments) {
    // Making the bootstrap prefabs initializes the SDK, which is why the log opens with an
    // Initialize line before the first level.
    Olvesk::InstantiatePrefabs();
    Events::LevelStarted.Call(3);
    Events::LevelSucceed.Call(3, 120);
    Events::LevelFinished.Call(3);
    Events::LevelFailed.Call(3, 0);
    Events::LevelFinished.Call(3);
    const auto calls = Calls();
    // Five level events follow the initialization, but the two finished ones leave no trace: the
    // log has Initialize, GameStarted and two GameFinished lines.
    ASSERT_EQ(calls.size(), 4u) << "level-finished is not forwarded";
    EXPECT_EQ(calls[0], nlohmann::json({{"call", "Initialize"}}));
    EXPECT_EQ(calls[1], nlohmann::json({{"call", "GameStarted"}, {"level", "3"}}));
    // The level is passed on as text and the whole-number score as a float. Without event
    // properties the key is still present, with null.
    EXPECT_EQ(calls[2], nlohmann::json::parse(R"({"call": "GameFinished", "levelComplete": true,
        "score": 120.0, "level": "3", "properties": null})"));
    EXPECT_EQ(calls[3]["levelComplete"], false);
    EXPECT_EQ(calls[3]["score"], 0.0);
    EXPECT_EQ(calls[3]["level"], "3");
}

// Each call is one line of compact JSON with its keys sorted, strings escaped and whole scores
// written as floats: what a JSON library prints for the same object, character for character.
TEST_F(PublisherTest, CallLinesAreCompactSortedJson) {
    // Listed with b first, while the expected line has a first, so the order in the log does not
    // follow the order written here.
    const Pellamor::EventProperties properties = {{"b", "2"}, {"a", "1"}};
    struct Case {
        std::function<void()> call;
        std::string line;
    };
    const Case cases[] = {
        {[] { Pellamor::Sdk::GameStarted("3"); }, R"({"call":"GameStarted","level":"3"})"},
        {[] { Pellamor::Sdk::GameStarted("a\"b\\c\n\t\x01\x1fé"); },
         "{\"call\":\"GameStarted\",\"level\":\"a\\\"b\\\\c\\n\\t\\u0001\\u001fé\"}"},
        {[] { Pellamor::Sdk::GameFinished(true, 120.0f, "3", nullptr); },
         R"({"call":"GameFinished","level":"3","levelComplete":true,"properties":null,"score":120.0})"},
        {[&] { Pellamor::Sdk::GameFinished(false, 0.5f, "4", &properties); },
         R"({"call":"GameFinished","level":"4","levelComplete":false,"properties":{"a":"1","b":"2"},"score":0.5})"},
        {[] { Pellamor::Sdk::GameFinished(false, 0.1f, "5", nullptr); },
         R"({"call":"GameFinished","level":"5","levelComplete":false,"properties":null,"score":0.10000000149011612})"},
        {[] { Pellamor::Sdk::GameFinished(false, std::nanf(""), "6", nullptr); },
         R"({"call":"GameFinished","level":"6","levelComplete":false,"properties":null,"score":null})"},
    };
    for (const Case& c : cases) {
        // The log is appended to, so it is removed before each case. The line read is then the one
        // this call wrote, and the check for a second line means something.
        std::filesystem::remove(Pellamor::Sdk::CallsFilePath());
        c.call();
        std::ifstream in(Pellamor::Sdk::CallsFilePath());
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, c.line);
        // Parsing the line and printing it again must give the same characters, which checks the
        // expected texts themselves against the library.
        EXPECT_EQ(nlohmann::json::parse(line).dump(), line);
        EXPECT_FALSE(std::getline(in, line)) << "one line a call";
    }
}

TEST_F(PublisherTest, AfterALossAnalyticsHearFailedBeforeFinished) {
    std::vector<std::string> heard;
    // Both handlers write to one list, so the list shows the order across the two slots and not
    // just that each was reached.
    Analytics::levelFailed.Add([&heard](int level, int score) {
        heard.push_back("failed " + std::to_string(level) + " " + std::to_string(score));
    });
    Analytics::levelFinished.Add(
        [&heard](int level) { heard.push_back("finished " + std::to_string(level)); });
    // What the levels manager raises when a level is lost.
    Events::LevelFailed.Call(5, 0);
    Events::LevelFinished.Call(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"failed 5 0", "finished 5"}));
    // Clearing removes the handlers that refer to the local list, but it drops the SDK forwarding
    // from these slots too. The call below puts it back, since the suite's set-up will not run
    // again for later tests.
    Analytics::levelFinished.Clear();
    Analytics::levelFailed.Clear();
    Dependencies::Olvesk::AnalyticsForwarding::Internal::AddDependenciesMethods();
}

TEST_F(PublisherTest, AMissingBootstrapTemplateFailsTheStart) {
    // The data folder of the test holds no templates, so the bootstrap prefab cannot be found
    // there.
    engine::Resources::SetRoot(dataDir);
    EXPECT_THROW(Olvesk::InstantiatePrefabs(), Exception);
    // The exception must come before the SDK is started, so that a failed start does not leave it
    // half ready.
    EXPECT_FALSE(Pellamor::Sdk::IsInitialized());
}

TEST_F(PublisherTest, AnInterstitialPanelCallsBackOnceWhenClosed) {
    // Fills the ad slots with the SDK's own panel. Without this call, a request would be answered
    // at once with false.
    Pellamor::Sdk::EnableAdAdapter();
    int closed = 0;
    EXPECT_TRUE(Interstitial::Show("ad_interstitial_level_finished", [&closed] { ++closed; }));
    EXPECT_TRUE(Pellamor::Sdk::IsAdShowing());
    EXPECT_FALSE(Interstitial::Show("again", [&closed] { ++closed; })) << "one ad at a time";
    // This count belongs to the second request. The first one's callback is still waiting for its
    // panel to close.
    EXPECT_EQ(closed, 1) << "the refused request goes on at once";
    Run(1.0f);
    auto* panel = ActiveScene().Find("pellamor.ad")->GetComponent<Pellamor::AdPanel>();
    // The button exists from the start and is merely inactive, so Find returns it during the
    // countdown as well.
    auto* close = ActiveScene().Find("pellamor.ad")->GetTransform().Find("close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->Object().ActiveSelf()) << "no close button during the countdown";
    // Together with the second above, 3.1 seconds have passed, which is past the end of the
    // countdown.
    Run(2.1f);
    EXPECT_TRUE(close->Object().ActiveSelf());
    engine::PointerEventData click{};
    // The click handler is called directly, without the pointer router. The next test goes through
    // a real press.
    close->Object().GetComponent<Pellamor::CloseButton>()->OnPointerClick(click);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(Pellamor::Sdk::IsAdShowing());
    (void)panel;
    const auto calls = Calls();
    // Just the lower bound is fixed, as other lines may stand between. What matters is that the
    // log starts with the request and ends with the closing.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front()["call"], "ShowInterstitial");
    EXPECT_EQ(calls.back(), nlohmann::json({{"call", "AdClosed"}}));
}

TEST_F(PublisherTest, APressOnTheCloseButtonClosesTheAd) {
    engine::Input::Reset();
    engine::PointerRouter::Instance().Reset();
    // The fixture does not route pointer input, so this test adds the router itself and removes it
    // at the end.
    engine::PlayerLoop::AddSystem(engine::PointerRouter::Instance());
    engine::ScriptedInput input;
    engine::PlayerLoop::SetInputSource(&input);
    Pellamor::Sdk::EnableAdAdapter();
    int closed = 0;
    Interstitial::Show("tag", [&closed] { ++closed; });
    const glm::vec2 screen(engine::Screen::Width(), engine::Screen::Height());
    const glm::vec2 button = screen * glm::vec2(0.5f, 0.24f);  // the button's middle
    long now = static_cast<long>(engine::Time::FrameCount());
    // Pressed on the next frame and released on the one after, and the 0.2 seconds that follow
    // cover both. The frame number is read anew before each press, because the script counts in
    // absolute frames.
    input.Press(now + 1, button).Release(now + 2, button);
    Run(0.2f);
    EXPECT_EQ(closed, 0) << "no button to press during the countdown";
    // After this 3.2 seconds have passed, so the button is there and the press in the middle of
    // the screen fails by its place, not by its time.
    Run(3.0f);
    now = static_cast<long>(engine::Time::FrameCount());
    input.Press(now + 1, screen * 0.5f).Release(now + 2, screen * 0.5f);
    Run(0.2f);
    EXPECT_EQ(closed, 0) << "a press beside the button does nothing";
    now = static_cast<long>(engine::Time::FrameCount());
    input.Press(now + 1, button).Release(now + 2, button);
    Run(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Pellamor::Sdk::IsAdShowing());
    // The loop keeps a pointer to the local input, so it is taken back before the function ends.
    engine::PlayerLoop::SetInputSource(nullptr);
    engine::PlayerLoop::RemoveSystem(engine::PointerRouter::Instance());
}

TEST_F(PublisherTest, ARewardedAdRewardsOnlyWhenWatchedToTheEnd) {
    Pellamor::Sdk::EnableAdAdapter();
    std::vector<bool> results;
    Incentivized::Show("ad_rewarded_", [&results](bool r) { results.push_back(r); });
    // Closed before a single frame has run, so the ad was not watched and the result is false.
    ActiveScene().Find("pellamor.ad")->GetComponent<Pellamor::AdPanel>()->Close();
    // From here on the panel closes by itself once it has run to its end, with no click from the
    // test.
    Pellamor::Sdk::autoClose = true;  // as without a window
    Incentivized::Show("ad_rewarded_", [&results](bool r) { results.push_back(r); });
    // Long enough for the second ad to finish and close on its own, which is what earns the
    // reward.
    Run(4.2f);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Pellamor::Sdk::IsAdShowing());
}

// However many levels are played, the call log and the one before it stay within twice the
// limit, and the newest call is in the log.
TEST_F(PublisherTest, TheCallLogIsCapped) {
    // Small enough to be passed many times. A line for a three-digit level takes 37 bytes with its
    // newline, so about 54 of them fit, and the 500 calls write more than 18000 bytes in all.
    Pellamor::Sdk::callsFileLimit = 2000;
    const std::string path = Pellamor::Sdk::CallsFilePath();
    for (int level = 1; level <= 500; ++level) {
        Pellamor::Sdk::GameStarted(std::to_string(level));
        // Checked after each call, since the limit must hold all the time and not just at the end.
        ASSERT_LE(std::filesystem::file_size(path), Pellamor::Sdk::callsFileLimit)
            << "level " << level;
    }
    // The size of a missing file throws, so this line also proves that the old log was set aside
    // at least once.
    EXPECT_LE(std::filesystem::file_size(path + ".old"), Pellamor::Sdk::callsFileLimit);
    const auto calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), nlohmann::json({{"call", "GameStarted"}, {"level", "500"}}));
}

// In a folder it cannot write, the SDK says so once, not at every call, and the game goes on.
TEST_F(PublisherTest, ACallLogThatCannotBeWrittenIsSaidOnce) {
    ::chmod(dataDir.c_str(), 0555);
    // Root writes anywhere: the calls are made by an unprivileged child then.
    const pid_t child = ::fork();
    // The child has its own copy of the memory, so the listener, the SDK state and the dropped
    // rights in it do not touch the parent or the later tests.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is given up first, because a process that has left the root user may no longer
        // change its group. Exit code 3 tells that the rights could not be dropped, apart from a
        // wrong error count.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        int errors = 0;
        const int token =
            engine::Log::AddListener([&errors](engine::LogLevel level, std::string_view) {
                // The comparison adds 1 for an error and 0 for the other levels, so warnings and
                // notes do not count.
                errors += level == engine::LogLevel::Error;
            });
        for (int level = 1; level <= 5; ++level) {
            Pellamor::Sdk::GameStarted(std::to_string(level));
        }
        // The child then leaves through _exit, which skips exit handlers and static destructors.
        // It must not go on into the parent's tear-down or the remaining tests.
        engine::Log::RemoveListener(token);
        ::_exit(errors == 1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dataDir.c_str(), 0755);
    // The folder's rights are restored before these checks, because a failing ASSERT returns at
    // once and would leave the folder read-only for the clean-up.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not exactly one error for five failed writes";
}

TEST(DesktopUrlTest, OnlyHttpAndHttpsAddressesAreOpened) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/page?x=1", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(Desktop::IsOpenableUrl(url), allowed) << url;
    }
}

TEST_F(PublisherTest, DesktopVibrationIsNoneAndEveryStyleHasALengthForThePage) {
    Desktop::RegisterDesktopServices(false);
    EXPECT_FALSE(Vibration::IsAvailable()) << "a desktop has nothing to vibrate";
    // The page vibrates for a length per style; a style without one would be felt as nothing.
    using Style = Vibration::Style;
    // Starts at 0, so the first style must have a length of at least 1. From there the lengths
    // must rise strictly in the listed order and end at 100 or less, so no two styles feel the
    // same.
    int previous = 0;
    for (const Style style :
         {Style::Rigid, Style::Light, Style::Medium, Style::Soft, Style::Heavy}) {
        const int length = Desktop::VibrationMilliseconds(style);
        EXPECT_GT(length, previous) << static_cast<int>(style);
        EXPECT_LE(length, 100) << static_cast<int>(style);
        previous = length;
    }
}

TEST_F(PublisherTest, HeadlessDesktopServicesLogRefuseAndAnswerShares) {
    // Registered with false, the services write what they would do to the log and open nothing,
    // which makes the three calls below visible as three lines.
    Desktop::RegisterDesktopServices(false);
    std::vector<std::string> logged;
    const int token = engine::Log::AddListener(
        [&logged](engine::LogLevel, std::string_view text) { logged.emplace_back(text); });
    Media::OpenLink("javascript:alert(1)");
    // The name goes into the address as one escaped piece: each slash becomes %2F, the question
    // mark %3F and the equals sign %3D, while the dots stay. It can neither climb out of its path
    // nor add a query.
    Media::OpenTwitter("1", "floss/../../evil?x=1");
    Alert::Show("Title", "Message");
    // The listener writes to the local list, so it is removed before an ASSERT can leave the
    // function.
    engine::Log::RemoveListener(token);
    ASSERT_EQ(logged.size(), 3u);
    // The refusal is logged even though nothing would have been opened anyway, so the address
    // check comes before the choice between opening and logging.
    EXPECT_NE(logged[0].find("Refused to open 'javascript:alert(1)'"), std::string::npos);
    EXPECT_NE(logged[1].find("https://twitter.com/floss%2F..%2F..%2Fevil%3Fx%3D1"),
              std::string::npos)
        << logged[1];
    EXPECT_NE(logged[2].find("Alert: Title: Message"), std::string::npos);

    Share::Initialize();
    engine::NetworkReachability reachable =
        engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    // The override is given the address of a local variable and is cleared on the last line,
    // before that variable goes.
    engine::Application::OverrideReachability(&reachable);
    // The share result comes back as a native message, and this object, under the agreed name, is
    // the one that receives it.
    ActiveScene().CreateObject(std::string(Events::instanceName)).AddComponent<Events::Receiver>();
    std::vector<Share::Result> heard;
    Share::ShareText("hello", [&heard](Share::Result r) { heard.push_back(r); });
    // Delivers the waiting messages by hand, since no frame runs in this test. The share callback
    // is reached through the receiver, and it must be called exactly once.
    engine::NativeMessages::Deliver();
    EXPECT_EQ(heard, std::vector<Share::Result>{Share::Result::Succeed});
    EXPECT_EQ(Internal::GetStoreLink(), Desktop::StoreLink());
    engine::Application::OverrideReachability(nullptr);
}

}  // namespace
}  // namespace Quoriel
