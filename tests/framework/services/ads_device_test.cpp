// The ads switch and formats, the interstitial between levels, vibration and gyroscope states,
// developer mode, build information, the clock helpers and the query-string builder.

#include <fstream>

#include "appframe/connection.h"
#include "engine/assets/resources.h"
#include "engine/input/input.h"
#include "framework/ads/ads.h"
#include "framework/device/device.h"
#include "framework/device/extensions.h"
#include "framework/device/times.h"
#include "game/managers/ad_manager.h"
#include "game/managers/game_settings_manager.h"
#include "game/managers/vibration_manager.h"
#include "services/services_fixture.h"

namespace Quoriel {
namespace {

// Puts recorders into the banner's slots and leaves those of the interstitial and rewarded ads
// empty, so a test begins without an adapter and adds one where it needs it.
class AdsTest : public testing::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Ad::Initialize();
        Banner::Initialize();
        Ad::ResetForTests();
        // The slots are static and may still hold handlers from elsewhere. Emptying them first
        // makes the recorders below the sole handlers, so the exact lists in the tests hold.
        for (auto* slot : {&Banner::show, &Banner::hide}) {
            slot->Clear();
        }
        Banner::show.Add([this] { calls.push_back("show"); });
        Banner::hide.Add([this] { calls.push_back("hide"); });
        Interstitial::show.Clear();
        Incentivized::isAvailable.Clear();
        Incentivized::show.Clear();
    }
    void TearDown() override {
        // The recorders capture this fixture, so they must leave the static slots before it is
        // destroyed. The interstitial slot may hold a test's lambda that refers to its locals.
        Banner::show.Clear();
        Banner::hide.Clear();
        Interstitial::show.Clear();
        ServicesTest::TearDown();
    }
    std::vector<std::string> calls;
};

TEST_F(AdsTest, AdsOffStoresAnnouncesAndHidesTheBanner) {
    testing::EventJournal journal;
    journal.Watch(Events::AdDisabled, "AdDisabled");
    EXPECT_EQ(Ad::ChangeState(FeatureState::Disabled), FeatureState::Disabled);
    // The stored number is 1 for disabled and 0 for enabled, as the toggle below shows.
    EXPECT_EQ(StoredInt("states.ad"), 1);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"AdDisabled"});
    Banner::Show();
    Banner::Hide();
    // The first hide comes from turning the ads off and the second from Banner::Hide. Banner::Show
    // left no entry between them.
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "hide"})) << "off: no show, hide still";
    Ad::ToggleState();
    EXPECT_EQ(StoredInt("states.ad"), 0);
    EXPECT_EQ(calls.back(), "show") << "AdEnabled shows the banner";
    // Writes the preference behind the class's back. The state follows when the application-loaded
    // event makes it read the stored value again.
    engine::Preferences::SetInt("states.ad", 1);
    Events::ApplicationLoaded.Call();
    EXPECT_EQ(Ad::GetState(), FeatureState::Disabled);
}

TEST_F(AdsTest, AdCallbacksGoOnWithoutAnAdapterButNotWhileAdsAreOff) {
    int closed = 0;
    EXPECT_FALSE(Interstitial::Show("tag", [&closed] { ++closed; }));
    EXPECT_EQ(closed, 1) << "no adapter: the caller goes on at once";
    // This adapter accepts the ad but drops the callback, as if the ad were still open. The count
    // can then grow only if Interstitial::Show itself calls back.
    Interstitial::show.Add([](std::string_view, Interstitial::Action) { return true; });
    EXPECT_TRUE(Interstitial::Show("tag", [&closed] { ++closed; }));
    EXPECT_EQ(closed, 1) << "the adapter calls back when the ad closes";
    Ad::Disable();
    EXPECT_FALSE(Interstitial::Show("tag", [&closed] { ++closed; }));
    EXPECT_EQ(closed, 1) << "ads off: false, and the callback is not called";

    std::vector<bool> rewarded;
    // No adapter fills the rewarded slot, so the caller is told at once that there is no reward,
    // although ads were turned off above.
    Incentivized::Show("tag", [&rewarded](bool r) { rewarded.push_back(r); });
    EXPECT_EQ(rewarded, std::vector<bool>{false}) << "rewarded ads ignore the ad state";
}

TEST_F(AdsTest, InterstitialBetweenLevelsExceptAfterTheRateLevel) {
    using Application::Managers::AdManager;
    AdManager::Initialize();
    std::vector<std::string> tags;
    Interstitial::show.Add([&tags](std::string_view tag, Interstitial::Action) {
        tags.emplace_back(tag);
        return true;
    });
    const int rateLevel = Application::Managers::SettingsManager::settings()->rateLevel;
    // Static, so that the lambda below can read it without a capture. The loop changes it before
    // raising each event.
    static int level = 0;
    AdManager::currentLevel = [] { return level; };
    // Levels on both sides of the rate level, and the rate level itself: four resets, of which one
    // must pass without an ad, so three tags are expected.
    for (int ended : {0, rateLevel - 1, rateLevel, rateLevel + 1}) {
        level = ended;
        Events::PreReset.Call();
    }
    // The hook is static and would otherwise stay set for later tests.
    AdManager::currentLevel = nullptr;
    EXPECT_EQ(tags, std::vector<std::string>(3, "ad_interstitial_level_finished"));
}

// Starts vibration and gyroscope from their reset states and records the styles that reach the
// vibration slot. The availability slot stays empty, which counts as not available when the state
// is loaded.
class DeviceTest : public testing::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Vibration::Initialize();
        Gyroscope::Initialize();
        Vibration::ResetForTests();
        Gyroscope::ResetForTests();
        Vibration::vibrate.Clear();
        Vibration::isAvailable.Clear();
        Vibration::vibrate.Add([this](Vibration::Style s) { styles.push_back(s); });
    }
    void TearDown() override {
        Vibration::vibrate.Clear();
        Vibration::isAvailable.Clear();
        // Undoes the clock that ClockHelpers fixes, and the line after it drops the build
        // information a test has loaded, since both are static.
        Times::SetNowForTests(-1);
        Build::ResetForTests();
        ServicesTest::TearDown();
    }
    std::vector<Vibration::Style> styles;
};

TEST_F(DeviceTest, VibrationOnAnnouncesVibratesStoresThenReportsTheChange) {
    Application::Managers::VibrationManager::Initialize();
    // SetState changes the state without storing it: the journal below still finds -1, the mark of
    // a value never written, when the enabled event comes.
    Vibration::SetState(FeatureState::Disabled);
    Vibration::Vibrate(Vibration::Style::Light);
    EXPECT_TRUE(styles.empty()) << "off: nothing even with the slot set";

    std::vector<std::string> order;
    // Each handler notes what is stored at the moment it runs, which turns the order of events and
    // write into text that can be compared.
    Connection enabled = Events::VibrationEnabled.Connect([&order] {
        order.push_back("enabled, stored " + std::to_string(StoredInt("states.vibration")));
    });
    Connection changed = Events::VibrationStateChanged.Connect([&order] {
        order.push_back("changed, stored " + std::to_string(StoredInt("states.vibration")));
    });
    EXPECT_EQ(Vibration::ChangeState(FeatureState::Enabled), FeatureState::Enabled);
    // Both handlers refer to the local list, so they leave the events before it goes out of scope.
    enabled.Disconnect();
    changed.Disconnect();
    // The enabled event is raised before the write and the changed event after it. A handler of
    // the first that read the preference would still see the old value.
    EXPECT_EQ(order, (std::vector<std::string>{"enabled, stored -1", "changed, stored 0"}));
    // One heavy vibration from turning it on. The light one requested while it was off must not
    // turn up later.
    EXPECT_EQ(styles, std::vector<Vibration::Style>{Vibration::Style::Heavy});
}

TEST_F(DeviceTest, UnavailableVibrationLoadsOffWithoutStoringIt) {
    // A stored 0 means enabled. Loading without an available vibration turns the state off but
    // must leave this 0 alone, so that the player's choice comes back once vibration is available,
    // as the second load shows.
    engine::Preferences::SetInt("states.vibration", 0);
    Events::ApplicationLoaded.Call();
    EXPECT_EQ(Vibration::GetState(), FeatureState::Disabled) << "an empty slot is not available";
    EXPECT_EQ(engine::Preferences::GetInt("states.vibration"), 0);
    Vibration::isAvailable.Replace([] { return true; });
    Events::ApplicationLoaded.Call();
    EXPECT_EQ(Vibration::GetState(), FeatureState::Enabled);
}

TEST_F(DeviceTest, GyroscopeReadsZeroWhileOffAndDevelopStaysOff) {
    engine::Input::SetGyroRotationRate({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Gyroscope::GetRotation(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The toggle goes to disabled, so the gyroscope was on after its reset and the rotation read
    // above was the input's own value.
    EXPECT_EQ(Gyroscope::ToggleState(), FeatureState::Disabled);
    EXPECT_EQ(StoredInt("states.gyroscope"), 1);
    EXPECT_EQ(Gyroscope::GetRotation(), glm::vec3(0.0f));
    // The rate is kept in the static input state, so it is put back to zero for later tests.
    engine::Input::SetGyroRotationRate(glm::vec3(0.0f));

    // The request to enable is stored as 0, but the returned state stays disabled. The preference
    // alone does not tell whether developer mode is on.
    EXPECT_EQ(Develop::ChangeState(FeatureState::Enabled), FeatureState::Disabled);
    EXPECT_EQ(StoredInt("states.develop"), 0) << "the write is stored";
    EXPECT_FALSE(Develop::IsEnabled());
}

TEST_F(DeviceTest, BuildInformationComesFromTheResourceOrFailsWithItsMessage) {
    // A root of its own in the test's data folder. At first it has the Settings folder but no
    // build file, which gives the failing case.
    const std::filesystem::path root = dataDir / "root";
    std::filesystem::create_directories(root / "Settings");
    engine::Resources::SetRoot(root);
    Build::ResetForTests();
    try {
        Build::GetInfo();
        FAIL() << "no resource";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Build info is only available when you build with Quoriel Continues "
                     "Integration.");
    }
    // Unlike GetInfo, info() reports the missing resource as an empty optional and does not throw.
    EXPECT_FALSE(Build::info().has_value());
    std::ofstream(root / "Settings" / "build.yaml")
        << "id: 7\nnumber: 42\nversion: \"1.2\"\ncommit: \"abc\"\nbranch: \"main\"\n";
    // The file appears after a failed lookup, so both the resources and the build class are reset
    // to make the next call look again.
    engine::Resources::Clear();
    Build::ResetForTests();
    EXPECT_EQ(Build::GetInfo().id, 7);
    EXPECT_EQ(Build::GetInfo().number, 42);
    EXPECT_EQ(Build::GetInfo().branch, "main");
    engine::Resources::Clear();
}

TEST_F(DeviceTest, TheBuildWritesItsInformationFromTheRepository) {
    engine::Resources::SetRoot(FLOSS_ASSETS_DIR);
    engine::Resources::Clear();
    Build::ResetForTests();
    const Build::Info& info = Build::GetInfo();
    // The values change with each commit, so the test can ask no more than that they are filled
    // in.
    EXPECT_FALSE(info.commit.empty());
    EXPECT_FALSE(info.version.empty());
    engine::Resources::Clear();
}

TEST_F(DeviceTest, ClockHelpers) {
    // Padding is to two digits, and longer numbers are left whole.
    for (auto [value, text] :
         std::vector<std::pair<int, std::string>>{{0, "00"}, {9, "09"}, {10, "10"}, {123, "123"}}) {
        EXPECT_EQ(Times::Decorate(value), text);
    }
    // A key that was never written counts as long ago, so a first check succeeds.
    EXPECT_TRUE(Times::IsDaysElapsedSince("values.never-set", 1));
    // The clock is set in milliseconds while the preferences and the helpers below work in
    // seconds: now is second 100000.
    Times::SetNowForTests(int64_t{100000} * 1000);
    // One second short of an hour must not count, and exactly 3600 seconds must, so the limit
    // itself is included.
    engine::Preferences::SetInt("values.last", 100000 - 3599);
    EXPECT_FALSE(Times::IsHoursElapsedSince("values.last", 1));
    engine::Preferences::SetInt("values.last", 100000 - 3600);
    EXPECT_TRUE(Times::IsHoursElapsedSince("values.last", 1));
    // The difference is 7507 seconds. That is 2 whole hours with 307 seconds over, which are 5
    // minutes and 7 seconds: each helper gives its own part, not the total.
    const int32_t inTwoHours = 100000 + 2 * 3600 + 5 * 60 + 7;
    EXPECT_EQ(Times::HoursLeft(inTwoHours), 2);
    EXPECT_EQ(Times::MinutesLeft(inTwoHours), 5);
    EXPECT_EQ(Times::SecondsLeft(inTwoHours), 7);
}

TEST_F(DeviceTest, ShuffleMovesEveryElementAndRandomNeedsElements) {
    // The result is random, so the check is repeated. An ordinary shuffle would leave two elements
    // in place half of the time and hardly get through twenty rounds.
    for (int i = 0; i < 20; ++i) {
        std::vector<int> two{1, 2};
        Extensions::Shuffle(two);
        // With two elements the swap is the one order in which both have moved, so the result is
        // certain.
        EXPECT_EQ(two, (std::vector<int>{2, 1}));
        std::vector<int> five{0, 1, 2, 3, 4};
        Extensions::Shuffle(five);
        for (int k = 0; k < 5; ++k) {
            // Each value equals its starting index, so a value equal to k at index k has not
            // moved. Of the 120 orders of five elements, 44 pass.
            EXPECT_NE(five[static_cast<size_t>(k)], k);
        }
    }
    std::vector<int> empty;
    EXPECT_THROW(Extensions::Random(empty), IndexOutOfRangeException);
}

TEST(QueryStringTest, NamesAndValuesCannotChangeTheQueryStructure) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string query;
    };
    // Two values under one name are written as two pairs next to each other, in the order added.
    // Separators inside names and values are escaped, a space becomes %20 and not a plus, and é is
    // escaped as its two UTF-8 bytes. Letters, digits and - _ . ~ stay as they are, and an empty
    // collection still gives the question mark.
    const std::vector<Case> cases = {
        {{}, "?"},
        {{{"level", "3"}, {"tag", "a"}, {"level", "4"}}, "?level=3&level=4&tag=a"},
        {{{"name", "Floss Run"}}, "?name=Floss%20Run"},
        {{{"a&b=c", "x?y#z"}}, "?a%26b%3Dc=x%3Fy%23z"},
        {{{"q", "caf\xC3\xA9"}}, "?q=caf%C3%A9"},
        {{{"safe", "A-z_0.9~"}}, "?safe=A-z_0.9~"},
    };
    for (const Case& c : cases) {
        QueryCollection collection;
        for (const auto& [name, value] : c.pairs) {
            collection.Add(name, value);
        }
        EXPECT_EQ(Extensions::ToQueryString(collection), c.query);
    }
}

}  // namespace
}  // namespace Quoriel
