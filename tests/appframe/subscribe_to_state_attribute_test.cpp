/*
 * Checks how handlers named after a state and a moment end up in the callback lists of the two
 * state machines. A class lists its handlers in a table, the subscribe calls split each name into
 * words to find the state and the list, and the tests then search the machines for the callback or
 * read what the handlers wrote. Each fixture test starts with fresh machines and an empty journal,
 * because the binding calls are given no machine and depend on the ones that exist. The tests go
 * from the naming rule alone to inheritance, caching, failures and the order of the boot's
 * binding.
 */
#include "appframe/subscribe_to_state_attribute.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "appframe/base_global_state_machine.h"
#include "appframe/base_ui_state_machine.h"
#include "appframe/director.h"

namespace Quoriel {
namespace {

using Attributes::StateHandler;
using Attributes::StateHandlerKind;
using Attributes::SubscribeToGlobalStateAttribute;
using Attributes::SubscribeToUIStateAttribute;
using Names = std::vector<std::string>;

// Handlers append a line here when they run, so comparing the whole vector checks both which ones
// ran and in what order. It is shared by every test, so the fixture has to clear it.
Names journal;

// The global states the handler names refer to. FinishPopup and Level2 are here for their names:
// one is two words and the other holds a digit, and both must come back together after the name is
// split.
class Flow : public BaseGlobalStateMachine {
    FLOSS_OBJECT(Flow, BaseGlobalStateMachine, "Tests.Binding.Flow")

public:
// Each state is a nested class whose registered name ends in the class name, pasted on by string
// literal concatenation.
#define FLOSS_TEST_GLOBAL_STATE(Name)                           \
    class Name : public GlobalState {                           \
        FLOSS_OBJECT(Name, GlobalState, "Tests.Binding." #Name) \
    };
    FLOSS_TEST_GLOBAL_STATE(Menu)
    FLOSS_TEST_GLOBAL_STATE(Game)
    FLOSS_TEST_GLOBAL_STATE(Finish)
    FLOSS_TEST_GLOBAL_STATE(FinishPopup)
    FLOSS_TEST_GLOBAL_STATE(Level2)
#undef FLOSS_TEST_GLOBAL_STATE
    static std::span<const StateClass> NestedStates() {
        // A state added here must also be added to the name list in PlacesOf, or callbacks bound
        // to it will not show up in the places.
        return StateClasses<Menu, Game, Finish, FinishPopup, Level2>();
    }
};

class MenuScreen : public engine::Object {
    FLOSS_OBJECT(MenuScreen, engine::Object, "Tests.Binding.MenuScreen")
};
// A screen with the same short name as Flow::Menu, so the tests can show that the two machines are
// kept apart.
class Menu : public engine::Object {
    FLOSS_OBJECT(Menu, engine::Object, "Tests.Binding.Menu")
};
class HUD : public engine::Object {
    FLOSS_OBJECT(HUD, engine::Object, "Tests.Binding.HUD")
};

class Panel : public BaseUIStateMachine {
    FLOSS_OBJECT(Panel, BaseUIStateMachine, "Tests.Binding.Panel")

protected:
    const UIStateRegistry& GetStateRegistry() const override {
        // Built on the first call and kept for the life of the program, since the method hands out
        // a reference to it.
        static const UIStateRegistry registry = [] {
            UIStateRegistry r;
            r.AddScreen<Menu>();
            r.AddScreen<HUD>();
            return r;
        }();
        return registry;
    }
};

// Where a callback went: "Game.enter"; "" when nowhere, several places joined with '+'.
std::string PlacesOf(StateMachine<GlobalState>* global, StateMachine<UIState>* ui,
                     const Delegate<>& callback) {
    // Pairs the text used in expected places with a pointer to the matching list member, so one
    // loop can search the five lists of any state.
    static constexpr std::pair<const char*, StateCallbacks State::*> lists[] = {
        {"enter", &State::enter},
        {"exit", &State::exit},
        {"update", &State::update},
        {"lateUpdate", &State::lateUpdate},
        {"fixedUpdate", &State::fixedUpdate},
    };
    std::string places;
    auto look = [&](State& state, const char* prefix) {
        for (const auto& [listName, list] : lists) {
            // Writes the place once per binding, not once per list: a callback bound twice to
            // Menu's enter list gives "Menu.enter+Menu.enter".
            for (std::size_t i = 0; i < (state.*list).CountOf(callback); ++i) {
                places +=
                    (places.empty() ? "" : "+") + std::string(prefix) + state.name + "." + listName;
            }
        }
    };
    // Only these names are searched. An empty result means the callback is in none of their five
    // lists.
    for (const char* name : {"Menu", "Game", "Finish", "FinishPopup", "Level2"}) {
        look(global->GetState(name), "");
    }
    // Menu exists in both machines, so the "ui:" prefix is what tells "ui:Menu.enter" from
    // "Menu.enter".
    for (const char* name : {"Menu", "HUD"}) {
        look(ui->GetState(name), "ui:");
    }
    return places;
}

// Turns the outcome into text, so success and failure can be compared the same way. Only Exception
// is caught; anything else leaves the function and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        flow = MakeStateMachine<Flow>();
        ui = MakeStateMachine<Panel>();
    }
    std::string Places(const Delegate<>& callback) {
        return PlacesOf(flow.get(), ui.get(), callback);
    }
    // Owned by the fixture, so a test can reset a machine to see how binding behaves without it.
    std::unique_ptr<Flow> flow;
    std::unique_ptr<Panel> ui;
};

TEST(SplitHandlerNameTest, SplitsIntoWords) {
    // Runs of capitals stay one word until a capital that starts a lower-case word, so "HUDEnter"
    // gives "HUD Enter" while "ENTER" stays whole. A digit becomes a word of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"UIStateMenuExit", "UI State Menu Exit"},
        {"GlobalStateGameEnter", "Global State Game Enter"},
        {"GlobalStateFinishPopupEnter", "Global State Finish Popup Enter"},
        {"UIStateHUDEnter", "UI State HUD Enter"},
        {"GlobalStateLevel2Enter", "Global State Level 2 Enter"},
        {"GlobalStateGameENTER", "Global State Game ENTER"},
        {"OnMenuEnter", "On Menu Enter"},
    };
    for (const auto& [name, words] : cases) {
        EXPECT_EQ(Attributes::SplitHandlerName(name), words) << name;
    }
}

// --- The naming rule: one handler class per case, with one handler of the case's name -------

int hits = 0;
// The one function behind every naming case. The handler's name is passed separately, so the name
// alone decides where it goes.
void Hit() {
    ++hits;
}

// One row of the naming table: a handler's kind and name, and what must come of them.
struct NamingCase {
    const char* label;
    StateHandlerKind kind;
    const char* handlerName;
    // Where the handler goes, or the error.
    const char* place;
    // The complete message, compared character by character, or noError.
    const char* error;
};

// Found by GoogleTest through the argument's namespace, so that a failing case is shown by its
// label.
void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.label;
}

class NamingRuleTest : public BindingTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(NamingRuleTest, BindsByNameOrFailsWithTheRulesMessage) {
    // Every case is a class of its own, so nothing comes from the cache.
    static std::deque<engine::Type> types;
    // The declaration keeps a span onto the element pushed here, so the handler must stay at its
    // address beyond this test. A deque does not move its elements when it grows at the end, as a
    // vector would.
    static std::deque<StateHandler> handlers;
    const engine::Type& type =
        types.emplace_back(GetParam().label, GetParam().label, nullptr, nullptr);
    handlers.push_back(StateHandler::Make<&Hit>(GetParam().kind, GetParam().handlerName));
    // A span of one, over just the newest handler; the earlier cases' handlers stay in the deque
    // but are not part of this class.
    StateDeclarations::Declare(type, {}, std::span<const StateHandler>(&handlers.back(), 1));

    // Both kinds are subscribed for every case, so the place also shows that a handler is taken up
    // by the machine of its own kind alone. An error in the first call skips the second.
    const std::string error = ErrorOf([&] {
        SubscribeToGlobalStateAttribute::Subscribe(type, nullptr);
        SubscribeToUIStateAttribute::Subscribe(type, nullptr);
    });

    EXPECT_EQ(error, GetParam().error);
    // Checked for failing cases too, where the empty place means that nothing was bound.
    EXPECT_EQ(Places(&Hit), GetParam().place);
}

// Must be the same text that ErrorOf returns when nothing is thrown.
constexpr const char* noError = "no error";
constexpr auto global = StateHandlerKind::GlobalState;
constexpr auto uiKind = StateHandlerKind::UIState;

// The first two words must be the kind's prefix, the last word names the list and the words
// between are joined into the state: "Global State Finish Popup Enter" gives FinishPopup and
// enter. "GlobalStateEnter" leaves no words between, hence the message with an empty state name.
// The labels become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    SubscribeToStateAttribute, NamingRuleTest,
    ::testing::Values(
        NamingCase{"GameEnter", global, "GlobalStateGameEnter", "Game.enter", noError},
        NamingCase{"MenuExit", global, "GlobalStateMenuExit", "Menu.exit", noError},
        NamingCase{"FinishUpdate", global, "GlobalStateFinishUpdate", "Finish.update", noError},
        NamingCase{"TwoWordState", global, "GlobalStateFinishPopupEnter", "FinishPopup.enter",
                   noError},
        NamingCase{"DigitInState", global, "GlobalStateLevel2Enter", "Level2.enter", noError},
        NamingCase{"UpperCaseNotification", global, "GlobalStateGameENTER", "Game.enter", noError},
        NamingCase{"UIMenuExit", uiKind, "UIStateMenuExit", "ui:Menu.exit", noError},
        NamingCase{"UIUpperCaseState", uiKind, "UIStateHUDEnter", "ui:HUD.enter", noError},
        // The late-frame list cannot be named: its two words become part of the state's name.
        NamingCase{"LateUpdate", global, "GlobalStateLateUpdate", "",
                   "There is no state Late\nPlease make sure you are using right method name "
                   "convention:\nGlobalStateNameEnter or UIStateMenuExit"},
        NamingCase{"StateLateUpdate", global, "GlobalStateGameLateUpdate", "",
                   "There is no state GameLate\nPlease make sure you are using right method "
                   "name convention:\nGlobalStateNameEnter or UIStateMenuExit"},
        NamingCase{"NoStateWord", global, "GlobalStateEnter", "",
                   "There is no state \nPlease make sure you are using right method name "
                   "convention:\nGlobalStateNameEnter or UIStateMenuExit"},
        NamingCase{"UnknownNotification", global, "GlobalStateGameStart", "",
                   "Not supported event Start"},
        NamingCase{"WrongPrefix", global, "OnMenuEnter", "",
                   "Please make sure you are using right method name convention for method "
                   "OnMenuEnter:\nGlobalStateNameEnter or UIStateMenuExit"},
        NamingCase{"OtherMachinesPrefix", uiKind, "GlobalStateMenuEnter", "",
                   "Please make sure you are using right method name convention for method "
                   "GlobalStateMenuEnter:\nGlobalStateNameEnter or UIStateMenuExit"},
        NamingCase{"BarePrefix", global, "GlobalState", "",
                   "Please make sure you are using right method name convention for method "
                   "GlobalState:\nGlobalStateNameEnter or UIStateMenuExit"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Instance and static handlers, inheritance ------------------------------------------------

class Listener : public engine::Object {
    FLOSS_OBJECT(Listener, engine::Object, "Tests.Binding.Listener")

public:
    // Written before each instance handler's text, so the journal tells objects of one class
    // apart.
    std::string label = "listener";

    void GlobalStateMenuEnter() { journal.push_back(label + ":menu"); }
    virtual void GlobalStateGameEnter() { journal.push_back(label + ":game"); }
    static void GlobalStateFinishEnter() { journal.push_back("static:finish"); }

    // Being a member, this can take the address of the private handler as well. The Private() mark
    // on that entry is what the derived class's test relies on to see it left out there.
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_GLOBAL_STATE_HANDLER(Listener, GlobalStateMenuEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Listener, GlobalStateGameEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Listener, GlobalStateFinishEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Listener, GlobalStateMenuExit).Private(),
        };
        return handlers;
    }

private:
    void GlobalStateMenuExit() { journal.push_back(label + ":menu exit"); }
};

class DerivedListener : public Listener {
    FLOSS_OBJECT(DerivedListener, Listener, "Tests.Binding.DerivedListener")

public:
    // Writes a different text from the base's version, so the journal shows which of the two ran.
    void GlobalStateGameEnter() override { journal.push_back(label + ":derived game"); }
    void GlobalStateGameExit() { journal.push_back(label + ":game exit"); }

    // Lists what this class declares itself; GlobalStateMenuEnter is not repeated and has to come
    // from the base's table.
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_GLOBAL_STATE_HANDLER(DerivedListener, GlobalStateGameExit),
            // The override, listed again: bound once.
            FLOSS_GLOBAL_STATE_HANDLER(DerivedListener, GlobalStateGameEnter),
        };
        return handlers;
    }
};

class InstanceBindingTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        StateDeclarations::Declare<DerivedListener>();
    }
    // Counts every callback in the list, whoever it belongs to. Unlike Places it needs no
    // delegate, so it can check the private handler, which a test cannot name.
    std::size_t Count(const char* state, StateCallbacks State::*list) {
        return (flow->GetState(state).*list).Count();
    }
};

TEST_F(InstanceBindingTest, AClassBindsItsOwnHandlersOfAnyKind) {
    Listener listener;
    SubscribeToGlobalStateAttribute::Subscribe(listener);
    // The delegate pairs object and method, so this finds the handler bound for this very
    // listener.
    EXPECT_EQ(Places({&listener, &Listener::GlobalStateMenuEnter}), "Menu.enter");
    EXPECT_EQ(Places({&listener, &Listener::GlobalStateGameEnter}), "Game.enter");
    EXPECT_EQ(Places(&Listener::GlobalStateFinishEnter), "Finish.enter");
    EXPECT_EQ(Count("Menu", &State::exit), 1u);  // its private handler

    // Init enters Menu with nothing to leave; the change then runs Menu's exit list before
    // Finish's enter list, which gives the journal's order.
    flow->Init<Flow::Menu>();
    flow->ChangeState<Flow::Finish>();
    EXPECT_EQ(journal, (Names{"listener:menu", "listener:menu exit", "static:finish"}));
}

TEST_F(InstanceBindingTest, ADerivedClassInheritsOnlyNonPrivateInstanceHandlers) {
    DerivedListener derived;
    derived.label = "derived";
    // Bound as what it is, also when handed over as its base.
    SubscribeToGlobalStateAttribute::Subscribe(static_cast<engine::Object&>(derived));

    EXPECT_EQ(Places({&derived, &Listener::GlobalStateMenuEnter}), "Menu.enter");
    EXPECT_EQ(Places({&derived, &DerivedListener::GlobalStateGameExit}), "Game.exit");
    // Both tables name this handler, yet one entry is expected; two would run the override twice.
    EXPECT_EQ(Count("Game", &State::enter), 1u);
    EXPECT_EQ(Count("Finish", &State::enter), 0u);  // the base's static handler
    EXPECT_EQ(Count("Menu", &State::exit), 0u);     // the base's private handler

    flow->Init<Flow::Game>();
    EXPECT_EQ(journal, Names{"derived:derived game"});
}

// After the three calls Menu's enter list holds first, second, first. Unsubscribing first must
// take the last of its entries, since the journal then reads first, second; taking the earliest
// would leave second, first.
TEST_F(InstanceBindingTest, BindingTwiceAddsTwiceAndUnbindingTakesOneAway) {
    Listener first;
    Listener second;
    first.label = "first";
    second.label = "second";
    SubscribeToGlobalStateAttribute::Subscribe(first);
    SubscribeToGlobalStateAttribute::Subscribe(second);
    SubscribeToGlobalStateAttribute::Subscribe(first);
    EXPECT_EQ(Places({&first, &Listener::GlobalStateMenuEnter}), "Menu.enter+Menu.enter");

    SubscribeToGlobalStateAttribute::Unsubscribe(first);
    flow->Init<Flow::Menu>();
    EXPECT_EQ(journal, (Names{"first:menu", "second:menu"}));
    SubscribeToGlobalStateAttribute::Unsubscribe(second);
    SubscribeToGlobalStateAttribute::Unsubscribe(first);
    // Three subscriptions and three unsubscriptions cancel out, whichever object they were made
    // with.
    EXPECT_EQ(Count("Menu", &State::enter), 0u);
    EXPECT_EQ(Count("Finish", &State::enter), 0u);  // static handlers go the same way
}

TEST_F(InstanceBindingTest, WithoutAnInstanceOnlyStaticHandlersAreBound) {
    // With a null instance the handlers that need an object are passed over without an error.
    SubscribeToGlobalStateAttribute::Subscribe(Listener::StaticType(), nullptr);
    EXPECT_EQ(Count("Menu", &State::enter), 0u);
    EXPECT_EQ(Places(&Listener::GlobalStateFinishEnter), "Finish.enter");
}

// --- Caching and failures ---------------------------------------------------------------------

struct Faulty {
    FLOSS_STATIC_CLASS(Faulty, "Tests.Binding.Faulty")

public:
    static void GlobalStateMenuEnter() {}
    // Names a state that Flow lacks. It sits between two good handlers so the test can see what
    // happens before and after the failure.
    static void GlobalStateNowhereEnter() {}
    static void GlobalStateGameEnter() {}
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_GLOBAL_STATE_HANDLER(Faulty, GlobalStateMenuEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Faulty, GlobalStateNowhereEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Faulty, GlobalStateGameEnter),
        };
        return handlers;
    }
};

TEST_F(BindingTest, AFailedBindingKeepsWhatItBoundAndFailsAgainNextTime) {
    const std::string missing =
        "There is no state Nowhere\nPlease make sure you are using right method name "
        "convention:\nGlobalStateNameEnter or UIStateMenuExit";
    EXPECT_EQ(ErrorOf([] { BindStateHandlers<Faulty>(); }), missing);
    EXPECT_EQ(Places(&Faulty::GlobalStateMenuEnter), "Menu.enter");
    // Listed after the failing handler, so it is not reached.
    EXPECT_EQ(Places(&Faulty::GlobalStateGameEnter), "");

    // The failed attempt must not be remembered as finished work, or this second call would pass
    // silently.
    EXPECT_EQ(ErrorOf([] { BindStateHandlers<Faulty>(); }), missing);
}

struct ScreenWatcher {
    FLOSS_STATIC_CLASS(ScreenWatcher, "Tests.Binding.ScreenWatcher")

public:
    static void UIStateMenuEnter() { journal.push_back("watcher:menu"); }
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_UI_STATE_HANDLER(ScreenWatcher, UIStateMenuEnter),
        };
        return handlers;
    }
};

namespace overrides {
// In a namespace of its own so that its short name can again be Menu, the name under which it
// replaces the screen's state.
class Menu : public UIState {
    FLOSS_OBJECT(Menu, UIState, "Tests.Binding.Overrides.Menu")
};
}  // namespace overrides

TEST_F(BindingTest, BindingsAreWorkedOutOnceAgainstTheStatesOfThatMoment) {
    BindStateHandlers<ScreenWatcher>();
    // Still read after the override, so the test counts on the machine keeping the replaced state
    // alive.
    UIState& first = ui->GetState("Menu");
    ui->OverrideState(std::make_unique<overrides::Menu>());
    // Without a real replacement the counts below would prove nothing.
    ASSERT_NE(&ui->GetState("Menu"), &first);

    // Later bindings of the class reuse the first ones: they reach the state found then.
    BindStateHandlers<ScreenWatcher>();
    // One from each call: the second binding went to the old state even though Menu now means
    // another one.
    EXPECT_EQ(first.enter.CountOf(&ScreenWatcher::UIStateMenuEnter), 2u);
    EXPECT_TRUE(ui->GetState("Menu").enter.Empty());
    // Unsubscribing uses the same remembered binding, so it takes one entry from the old state, 2
    // down to 1.
    SubscribeToUIStateAttribute::Unsubscribe(ScreenWatcher::StaticType(), nullptr);
    EXPECT_EQ(first.enter.CountOf(&ScreenWatcher::UIStateMenuEnter), 1u);
}

// --- The boot's binding entry -----------------------------------------------------------------

struct Manager {
    FLOSS_STATIC_CLASS(Manager, "Tests.Binding.Manager")

public:
    static void GlobalStateGameEnter() { journal.push_back("manager:game"); }
    static void UIStateMenuEnter() { journal.push_back("manager:menu screen"); }
    // The UI handler is listed first on purpose of the order check: the global one is still
    // expected to be bound before it.
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_UI_STATE_HANDLER(Manager, UIStateMenuEnter),
            FLOSS_GLOBAL_STATE_HANDLER(Manager, GlobalStateGameEnter),
        };
        return handlers;
    }
};

// Its UI handler names a screen that Panel lacks, while its global handler is good.
struct HalfManager {
    FLOSS_STATIC_CLASS(HalfManager, "Tests.Binding.HalfManager")

public:
    static void GlobalStateGameEnter() {}
    static void UIStateLostEnter() {}
    static std::span<const StateHandler> StateHandlers() {
        static constexpr StateHandler handlers[] = {
            FLOSS_UI_STATE_HANDLER(HalfManager, UIStateLostEnter),
            FLOSS_GLOBAL_STATE_HANDLER(HalfManager, GlobalStateGameEnter),
        };
        return handlers;
    }
};

// The 23 characters compared near the end are exactly "There is no state Lost" and its line break,
// leaving out the naming advice that follows.
TEST_F(BindingTest, TheBootEntryBindsStaticHandlersToTheGlobalThenTheUIMachine) {
    const Directors::InitializationEntry entry{"Manager", nullptr, &BindStateHandlers<Manager>};
    entry.bindStateHandlers();
    EXPECT_EQ(Places(&Manager::GlobalStateGameEnter), "Game.enter");
    EXPECT_EQ(Places(&Manager::UIStateMenuEnter), "ui:Menu.enter");

    flow->Init<Flow::Game>();
    // Menu here is the screen class above, not Flow::Menu.
    ui->ChangeScreen<Menu>();
    EXPECT_EQ(journal, (Names{"manager:game", "manager:menu screen"}));

    // The global binding is made before the UI one fails.
    EXPECT_EQ(ErrorOf([] { BindStateHandlers<HalfManager>(); }).substr(0, 23),
              "There is no state Lost\n");
    // Bound although the table lists the failing UI handler first, so the order comes from the
    // kinds and not from the table.
    EXPECT_EQ(Places(&HalfManager::GlobalStateGameEnter), "Game.enter");
}

TEST_F(BindingTest, BindingNeedsTheMachineOnlyWhenThereAreHandlers) {
    ui.reset();
    // Called without an object, so of Listener's handlers only the static one is bound.
    BindStateHandlers<Listener>();  // no UI handlers: no UI machine needed
    EXPECT_EQ(flow->GetState("Finish").enter.CountOf(&Listener::GlobalStateFinishEnter), 1u);
    // Put back so that the global machine is the only one missing in the next check.
    ui = MakeStateMachine<Panel>();
    flow.reset();
    EXPECT_EQ(ErrorOf([] { BindStateHandlers<Manager>(); }), "There is no global state machine.");
    flow = MakeStateMachine<Flow>();
}

}  // namespace
}  // namespace Quoriel
