// The level number, its cycle over the authored levels, the stored next level, the level
// events and the stored currency.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "appframe/subscribe_to_state_attribute.h"
#include "game/managers/currency_manager.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Controllers::GlobalStateMachine;
using Managers::CurrencyManager;
using Managers::LevelsManager;
using Names = std::vector<std::string>;

// Plays the level and currency managers on top of the preference store and records what they
// announce. A test writes a level number or leaves the store empty, starts play through
// PlayStoredLevel and raises the end events by hand; the subscribers below append event names to
// one shared journal, which the test compares as an ordered list. What survives a restart is
// tested by resetting the manager and initializing it again, so that the store alone carries the
// number over.
class LevelsTest : public testing::GameTest {
protected:
    // The level assets come from this folder; the cycle test relies on it holding three levels.
    std::filesystem::path AssetsRoot() const override {
        return std::filesystem::path(FLOSS_TEST_FIXTURES) / "game";
    }
    // The journal outlives each fixture object because it is static, so it is emptied before the
    // managers can raise anything into it.
    void SetUp() override {
        GameTest::SetUp();
        journal.clear();
        Quoriel::Managers::SettingsManager::Initialize();
        LevelsManager::Initialize();
        BindStateHandlers<LevelsManager>();
        CurrencyManager::Initialize();
        Events::LevelSucceed += succeed;
        Events::LevelFinished += finished;
        Events::PublisherAggressivePromotionEnabled += promotion;
        BaseGlobalStateMachine::GetInstance().GetState<GlobalStateMachine::Finish>().enter +=
            finishEnter;
    }
    // The events are static while these subscribers are members of the fixture, so they are taken
    // off before the object goes away and before the base tears the game down.
    void TearDown() override {
        Events::LevelSucceed -= succeed;
        Events::LevelFinished -= finished;
        Events::PublisherAggressivePromotionEnabled -= promotion;
        GameTest::TearDown();
    }
    // A reset, then the game state: the level of the stored number is in play.
    static void PlayStoredLevel() {
        // The reset has to come first: a level starts on entering the game state, and only once
        // per reset, so the opposite order would enter with the previous level still in play.
        Events::RequestReset();
        BaseGlobalStateMachine::GetInstance().ChangeState<GlobalStateMachine::Game>();
    }

    // Static so that the subscriber lambdas can write to it without capturing the fixture. All of
    // them append to the same list, which is how the order between different events can be
    // checked.
    static inline Names journal;
    Event<int, int>::Subscriber succeed{[](int, int) { journal.push_back("LevelSucceed"); }};
    Event<int>::Subscriber finished{[](int) { journal.push_back("LevelFinished"); }};
    Event<>::Subscriber promotion{[] { journal.push_back("promotion"); }};
    // Added to the state's own enter delegate, so "Finish" marks the moment the state machine gets
    // there, relative to the level events around it.
    Delegate<> finishEnter{[] { journal.push_back("Finish"); }};
};

TEST_F(LevelsTest, LevelNumbersPastTheLastLevelCycleThroughTheLevelsInOrder) {
    // The indexes in the table hold for three levels only, so another count stops the test here.
    ASSERT_EQ(LevelsManager::GetLevelDatas().size(), 3u);
    // The index is level - 1 modulo 3, with the remainder kept non-negative. Level 5 gives 4 mod 3
    // = 1; level 0 gives -1, which wraps to 2; level -2 gives -3, which wraps to 0. For the
    // smallest int, level - 1 does not fit an int at all, yet the expected index is still 0.
    struct Case {
        int level;
        int index;
    };
    // A stored 0 (a damaged store) is the repeat of -1: the last level. Past 2^24 a float no
    // longer holds every level number; the cycle stays exact up to the ends of the range.
    const Case cases[] = {
        {1, 0},
        {2, 1},
        {3, 2},
        {4, 0},
        {5, 1},
        {6, 2},
        {7, 0},
        {0, 2},
        {-1, 1},
        {-2, 0},
        {16777217, 1},
        {16777218, 2},
        {16777220, 1},
        {-16777216, 1},
        {2147483646, 2},
        {std::numeric_limits<int>::max(), 0},
        {std::numeric_limits<int>::min(), 0},
    };
    for (const Case& c : cases) {
        LevelsManager::SetCurrentLevelIndex(c.level);
        // The level for play is settled at PreReset, so the getters are read after it.
        Events::PreReset.Call();
        EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), c.level);
        EXPECT_EQ(LevelsManager::GetRepeatedLevelIndex(), c.index) << "level " << c.level;
        EXPECT_EQ(LevelsManager::GetCurrentLevelData(),
                  LevelsManager::GetLevelDatas()[static_cast<size_t>(c.index)]);
    }
    // The default -1 comes back when the key is absent. It is also a level in the table, but the
    // loop ends on the smallest int, so a number written by the last pass would still show.
    EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), -1) << "memory only";
}

TEST_F(LevelsTest, AWinStoresTheNextLevelAtOnceAndARestartPlaysIt) {
    engine::Preferences::SetInt("values.level", 5);
    // SetUp has already initialized the manager with an empty store; it must forget that before
    // the 5 can be picked up.
    LevelsManager::ResetForTests();
    LevelsManager::Initialize();
    PlayStoredLevel();
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 5);
    EXPECT_TRUE(LevelsManager::IsCurrentLevelStarted());

    Events::PlayerFinished.Call();
    // No frame runs between the event and this check, so the store must be written within the call
    // itself.
    EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), 6);
    EXPECT_TRUE(LevelsManager::IsCurrentLevelFinished());
    EXPECT_TRUE(LevelsManager::IsCurrentLevelSucceed());
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 5) << "the level in play stays until reset";

    // Quit before the next reset, start again: level 6.
    LevelsManager::ResetForTests();
    LevelsManager::Initialize();
    Events::PreReset.Call();
    EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), 6);
}

// The largest number is the last one: a win there keeps it instead of wrapping negative.
TEST_F(LevelsTest, AWinStoresTheFollowingNumberUpToTheLargest) {
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t stored;
        int32_t next;
    };
    // The first entry names Case so that the type of the list can be deduced; the bare braces
    // after it take the same type.
    for (const Case& c : {Case{1, 2}, {largest - 1, largest}, {largest, largest}}) {
        engine::Preferences::SetInt("values.level", c.stored);
        LevelsManager::ResetForTests();
        LevelsManager::Initialize();
        PlayStoredLevel();
        Events::PlayerFinished.Call();
        EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), c.next) << "stored " << c.stored;
        EXPECT_EQ(LevelsManager::GetCurrentLevelIndex(), c.stored);
        // The largest number gives 2147483646 mod 3 = 0, so even there the index stays usable for
        // the level list.
        EXPECT_GE(LevelsManager::GetRepeatedLevelIndex(), 0);
        journal.clear();
    }
}

TEST_F(LevelsTest, ALevelStartsOnceAndFinishesOnce) {
    int started = 0;
    // The subscriber refers to a local variable, so it is removed before the test ends. The check
    // in between is an EXPECT, which lets the removal run even when it fails.
    Event<int>::Subscriber count{[&started](int) { ++started; }};
    Events::LevelStarted += count;
    PlayStoredLevel();
    auto& flow = BaseGlobalStateMachine::GetInstance();
    // Goes out to the menu and back without a reset, unlike PlayStoredLevel.
    flow.ChangeState<GlobalStateMachine::Menu>();
    flow.ChangeState<GlobalStateMachine::Game>();
    EXPECT_EQ(started, 1) << "a second entry before the next reset starts nothing";
    Events::LevelStarted -= count;

    // The loss comes first, so neither the win nor the debug win after it may add LevelSucceed to
    // the journal or store a next level.
    Events::DebugLevelLoseRequested.Call();
    Events::PlayerFinished.Call();
    Events::DebugLevelSucceedRequested.Call();
    EXPECT_EQ(journal, (Names{"LevelFinished", "Finish"})) << "only the first report counts";
    EXPECT_FALSE(LevelsManager::IsCurrentLevelSucceed());
    EXPECT_EQ(engine::Preferences::GetInt("values.level", -1), -1) << "a loss stores nothing";
    journal.clear();
}

TEST_F(LevelsTest, TheRateLevelTurnsOnThePromotionAfterTheFinishState) {
    PlayStoredLevel();
    // With nothing stored, play begins at level 1, whose win brings no promotion. Clearing the
    // journal afterwards leaves only the second win's entries for the next comparison.
    Events::PlayerFinished.Call();
    EXPECT_EQ(journal, (Names{"LevelSucceed", "LevelFinished", "Finish"})) << "level 1";
    journal.clear();
    PlayStoredLevel();  // leaving Finish resets: level 2, the rate level
    Events::PlayerFinished.Call();
    EXPECT_EQ(journal, (Names{"LevelSucceed", "LevelFinished", "Finish", "promotion"}));
    journal.clear();
}

TEST_F(LevelsTest, TheBalanceIsLoadedOnceLoadedAndSavedAtEveryLevelEnd) {
    engine::Preferences::SetInt("values.currency", 7);
    // The stored 7 reaches the balance on this event, not in Initialize alone, so it is written
    // before the event is raised.
    Events::ApplicationLoaded.Call();
    EXPECT_EQ(CurrencyManager::Get(), 7);
    int changes = 0;
    Event<>::Subscriber changed{[&changes] { ++changes; }};
    Events::CurrencyChanged += changed;
    CurrencyManager::Add(5);
    CurrencyManager::Remove(2);
    // Goes into a separate tally for the level: the balance is 7 + 5 - 2 = 10 without the 4, and
    // only the other two calls announce a change.
    CurrencyManager::AddDuringLevel(4);
    Events::CurrencyChanged -= changed;
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(CurrencyManager::Get(), 10);
    EXPECT_EQ(CurrencyManager::GetValueDuringLevel(), 4);
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), 7) << "not saved yet";

    // The reset inside clears the level's tally, while the balance of 10 stays and is what the
    // loss then saves.
    PlayStoredLevel();
    EXPECT_EQ(CurrencyManager::GetValueDuringLevel(), 0);
    Events::PlayerLosed.Call();
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), 10) << "saved on a loss too";
    journal.clear();
}

TEST_F(LevelsTest, NoLevelDataIsAnErrorNamingTheFolder) {
    // SetUp has loaded the three levels already, so they are dropped before the root moves to the
    // empty folder.
    LevelsManager::ResetForTests();
    engine::Resources::SetRoot(std::filesystem::path(FLOSS_TEST_FIXTURES) / "game" / "Empty");
    LevelsManager::Initialize();
    Events::PreReset.Call();
    // Initialize and PreReset stay outside the try: they must get through an empty folder without
    // throwing, and only asking for the level data raises the error.
    try {
        LevelsManager::GetCurrentLevelData();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "There is no level data in the folder <b>LevelData</b>; at least one level "
                     "is needed");
    }
}

}  // namespace
}  // namespace Quoriel::Application
