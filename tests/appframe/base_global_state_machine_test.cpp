/*
 * Tests the single global state machine through Flow, a small machine with two states. Flow lists
 * its states in NestedStates, MakeStateMachine builds it from them, and from then on GetInstance
 * returns it until its owner lets it go. The tests cover which states get registered, the refusal
 * of a second machine, the passing on of the bus's Update to the current state, and the logging
 * hooks. The event bus is shared by the whole process, so subscriptions left behind would reach
 * later tests.
 */
#include "appframe/base_global_state_machine.h"

#include <gtest/gtest.h>

#include <string>

#include "appframe/events.h"
#include "engine/core/log.h"

namespace Quoriel {
namespace {

class Flow : public BaseGlobalStateMachine {
    FLOSS_OBJECT(Flow, BaseGlobalStateMachine, "Tests.Flow")

public:
    class Menu : public GlobalState {
        FLOSS_OBJECT(Menu, GlobalState, "Tests.Flow.Menu")
    };
    class Game : public GlobalState {
        FLOSS_OBJECT(Game, GlobalState, "Tests.Flow.Game")
    };
    static std::span<const StateClass> NestedStates() { return StateClasses<Menu, Game>(); }
};

// Takes a plain function pointer, so a lambda passed here cannot capture anything. The text "no
// error" stands for an action that did not throw, and makes a failed comparison readable.
std::string ErrorOf(void (*action)()) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(BaseGlobalStateMachineTest, RegistersTheGamesStatesButNotTheAbstractBaseStates) {
    auto flow = MakeStateMachine<Flow>();
    EXPECT_EQ(flow->GetStatesCount(), 2u);
    EXPECT_FALSE(flow->ContainsState<BaseGlobalStateMachine::BaseMenu>());
    EXPECT_FALSE(flow->ContainsState("BaseGame"));
    EXPECT_EQ(&BaseGlobalStateMachine::GetInstance(), flow.get());
}

TEST(BaseGlobalStateMachineTest, IsSingleAndARefusedSecondLeavesNoSubscription) {
    auto flow = MakeStateMachine<Flow>();
    // Counted while the first machine is alive, so its own subscriptions are included. Equal
    // counts after the refusal show that the second machine left nothing on the bus.
    const std::size_t updates = Events::Update.Count();
    const std::size_t preResets = Events::PreReset.Count();

    EXPECT_EQ(ErrorOf([] { MakeStateMachine<Flow>(); }),
              "There is could be just one global state machine.");

    EXPECT_EQ(&BaseGlobalStateMachine::GetInstance(), flow.get());
    EXPECT_EQ(Events::Update.Count(), updates);
    EXPECT_EQ(Events::PreReset.Count(), preResets);
    // Destroying the machine frees the single place, after which GetInstance throws instead of
    // returning a dangling reference.
    flow.reset();
    EXPECT_EQ(ErrorOf([] { BaseGlobalStateMachine::GetInstance(); }),
              "There is no global state machine.");
}

TEST(BaseGlobalStateMachineTest, TheBusUpdateReachesTheCurrentStateUntilThePreReset) {
    auto flow = MakeStateMachine<Flow>();
    int menu = 0;
    int game = 0;
    flow->GetState<Flow::Menu>().update += [&menu] { ++menu; };
    flow->GetState<Flow::Game>().update += [&game] { ++game; };

    // Of the four updates, the first comes before Init and finds no current state, the second
    // reaches Menu, the third reaches Game, and the fourth follows PreReset and reaches neither.
    // Hence one count each.
    Events::Update.Call();
    flow->Init<Flow::Menu>();
    Events::Update.Call();
    flow->ChangeState<Flow::Game>();
    Events::Update.Call();
    Events::PreReset.Call();
    Events::Update.Call();

    EXPECT_EQ(menu, 1);
    EXPECT_EQ(game, 1);
}

TEST(BaseGlobalStateMachineTest, LoggingHooksWriteTheStateNameAndTheMachineNeverCallsThem) {
    auto flow = MakeStateMachine<Flow>();
    engine::LogCapture log;
    flow->Init<Flow::Menu>();
    flow->ChangeState<Flow::Game>();
    EXPECT_FALSE(log.Contains("GLOBAL"));

    GlobalState& game = flow->GetState<Flow::Game>();
    // The hooks are called by hand, with no neighbouring state, as the two transitions above wrote
    // no "GLOBAL" line.
    game.LogEnter(nullptr);
    game.LogExit(nullptr);
    EXPECT_TRUE(log.Contains("<b>GLOBAL ENTER</b>: Game"));
    EXPECT_TRUE(log.Contains("<b>GLOBAL EXIT</b>: Game"));
}

}  // namespace
}  // namespace Quoriel
