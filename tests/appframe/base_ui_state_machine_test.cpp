/*
 * Tests the machine that runs screens and popups, chiefly the order in which it notifies states
 * and announces changes. Console is the machine under test; it takes its states from a registry
 * that pairs presentation classes with state classes by their class name. States, presentations
 * and the fixture's event handlers all write into one shared journal, so a single list shows how
 * their calls interleave. Most operations are covered by a table of cases that UIOperationTest
 * runs: set up, clear the journal, act, then compare journal, current screen and popup stack. The
 * registry pointer must be set before a Console is made.
 */
#include "appframe/base_ui_state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "appframe/events.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using Names = std::vector<std::string>;
// Kept at namespace level because the states and presentations that write to it are created by the
// machine and the scene, which hand them no reference to the fixture. SetUp clears it for each
// test.
Names journal;

// Turns a missing neighbour into "none", which is how the first screen's predecessor and a closed
// popup's missing successor appear in the journal.
std::string NameOf(const State* state) {
    return state != nullptr ? state->name : "none";
}

// Stand-ins for the presentation classes: screens and popups, keyed by class name.
namespace screens {
class Presentation : public engine::Component {
    FLOSS_OBJECT(Presentation, engine::Component, "Tests.Presentation")

public:
    // The name comes from the run-time type, so one body serves all derived classes: a Menu writes
    // "Menu.show".
    void Show() { journal.push_back(GetType().SimpleName() + ".show"); }
    void Hide() { journal.push_back(GetType().SimpleName() + ".hide"); }

protected:
    // Not public, so this base cannot be created by itself, while the classes derived from it can.
    Presentation() = default;
};
// Defines a presentation class that adds nothing but its name. The name matters, since a state of
// the same class name, such as Console::Menu for screens::Menu, is paired with it.
#define FLOSS_TEST_PRESENTATION(Name)                    \
    class Name : public Presentation {                   \
        FLOSS_OBJECT(Name, Presentation, "Tests." #Name) \
    };
FLOSS_TEST_PRESENTATION(Menu)
FLOSS_TEST_PRESENTATION(Game)
FLOSS_TEST_PRESENTATION(Finish)
FLOSS_TEST_PRESENTATION(Preloader)
FLOSS_TEST_PRESENTATION(Pause)
FLOSS_TEST_PRESENTATION(Ask)
FLOSS_TEST_PRESENTATION(Credits)
#undef FLOSS_TEST_PRESENTATION
}  // namespace screens

// Notes its notifications as "Menu.enter<previous" and "Menu.exit>next".
class Probe : public UIState {
    FLOSS_OBJECT(Probe, UIState, "Tests.Probe")

public:
    void OnEnter(State* previousState) override {
        journal.push_back(name + ".enter<" + NameOf(previousState));
        UIState::OnEnter(previousState);
    }
    void OnExit(State* nextState) override {
        journal.push_back(name + ".exit>" + NameOf(nextState));
        UIState::OnExit(nextState);
    }
};

// The machine under test, with one nested state class for each name it wants to handle itself.
// Preloader has none on purpose, so that the plain UIState it falls back to can be checked.
class Console : public BaseUIStateMachine {
    FLOSS_OBJECT(Console, BaseUIStateMachine, "Tests.Console")

public:
#define FLOSS_TEST_PROBE(Name)                            \
    class Name : public Probe {                           \
        FLOSS_OBJECT(Name, Probe, "Tests.Console." #Name) \
    };
    FLOSS_TEST_PROBE(Menu)
    FLOSS_TEST_PROBE(Game)
    FLOSS_TEST_PROBE(Pause)
    FLOSS_TEST_PROBE(Ask)
#undef FLOSS_TEST_PROBE
    class Finish : public Probe {
        FLOSS_OBJECT(Finish, Probe, "Tests.Console.Finish")

    public:
        // Replaces the default closing and does not call the base, so CloseScreen leaves Finish as
        // the current screen. The case "CloseScreenAsksTheStateToClose" depends on this.
        void CloseState() override { journal.push_back("Finish.close"); }
    };

    // Static because MakeStateMachine<Console>() is given no arguments to pass a registry through.
    // GetStateRegistry dereferences it without a check, so it has to point to a living registry
    // whenever a Console is built.
    static inline const UIStateRegistry* registry = nullptr;

protected:
    const UIStateRegistry& GetStateRegistry() const override {
        return *registry;
    }
};

// Its constructor is protected, which marks it as abstract for the registry: it is added as a
// screen below but must not become a state.
class AbstractScreen : public screens::Presentation {
    FLOSS_OBJECT(AbstractScreen, screens::Presentation, "Tests.AbstractScreen")

protected:
    AbstractScreen() = default;
};

// Screens, popups and states are mixed on purpose: the machine must sort them out and still keep
// the order of addition within each kind. The abstract screen drops out, which leaves four screens
// and two popups, six states in all. The state classes replace the plain states of the same name
// and do not add to the count.
UIStateRegistry MakeRegistry() {
    UIStateRegistry registry;
    registry.AddScreen<AbstractScreen>();
    registry.AddScreen<screens::Menu>();
    registry.AddState<Console::Menu>();
    registry.AddPopup<screens::Pause>();
    registry.AddScreen<screens::Game>();
    registry.AddState<Console::Game>();
    registry.AddState<Console::Pause>();
    registry.AddScreen<screens::Finish>();
    registry.AddState<Console::Finish>();
    registry.AddPopup<screens::Ask>();
    registry.AddState<Console::Ask>();
    registry.AddScreen<screens::Preloader>();
    return registry;
}

// Takes a std::function, so that an action may capture the fixture.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

class UIStateMachineTest : public engine::testing::SceneTest {
protected:
    // The registry pointer is set before the machine is made, since the machine is built from it.
    // The handlers are attached last, so the journal of a test starts with its own actions.
    void SetUp() override {
        SceneTest::SetUp();
        journal.clear();
        Console::registry = &registry;
        ui = MakeStateMachine<Console>();
        ui->stateChanging += {this, &UIStateMachineTest::OnChanging};
        ui->stateUpdated += {this, &UIStateMachineTest::OnUpdated};
    }
    // The two announcements carry the names of the screen and of the top popup, with the text
    // "null" where no popup is open.
    void OnChanging(const std::string& screen, const std::string& popup) {
        journal.push_back("changing(" + screen + "," + popup + ")");
    }
    void OnUpdated(const std::string& screen, const std::string& popup) {
        journal.push_back("updated(" + screen + "," + popup + ")");
    }
    // Lists the open popups from the oldest to the newest: showing Pause and then Ask gives
    // {"Pause", "Ask"}.
    Names Stack() const {
        Names names;
        for (const UIState* popup : ui->GetPopupsStack()) {
            names.push_back(popup->name);
        }
        return names;
    }

    // Declared before the machine, so it is destroyed after it: members go in reverse order.
    UIStateRegistry registry = MakeRegistry();
    std::unique_ptr<Console> ui;
};

TEST_F(UIStateMachineTest, CollectsScreensAndPopupsThenOverridesThemByName) {
    // Both lists follow the order of registration, and Preloader is listed although it has no
    // state class.
    EXPECT_EQ(ui->GetScreenNames(), (Names{"Menu", "Game", "Finish", "Preloader"}));
    EXPECT_EQ(ui->GetPopupNames(), (Names{"Pause", "Ask"}));
    EXPECT_EQ(ui->GetStatesCount(), 6u);
    EXPECT_FALSE(ui->ContainsState("AbstractScreen"));

    // A screen without a UIState subclass of its name keeps a plain state.
    UIState& preloader = ui->GetState("Preloader");
    EXPECT_EQ(&preloader.GetType(), &UIState::StaticType());
    EXPECT_EQ(preloader.name, "Preloader");
    EXPECT_EQ(preloader.machine, ui.get());
    UIState& finish = ui->GetState("Finish");
    EXPECT_EQ(&finish.GetType(), &Console::Finish::StaticType());
    EXPECT_EQ(finish.machine, ui.get());
}

TEST_F(UIStateMachineTest, IsSingle) {
    EXPECT_EQ(&BaseUIStateMachine::GetInstance(), ui.get());
    EXPECT_EQ(ErrorOf([] { MakeStateMachine<Console>(); }),
              "There is could be just one ui state machine.");
    ui.reset();
    EXPECT_EQ(ErrorOf([] { BaseUIStateMachine::GetInstance(); }), "There is no ui state machine.");
}

TEST_F(UIStateMachineTest, AScreenAndAPopupOfOneNameAreAnError) {
    // The fixture's machine has to go first. Otherwise the second machine would be refused for
    // being the second, and the clash of names would not be reached.
    ui.reset();
    UIStateRegistry clash;
    clash.AddScreen<screens::Menu>();
    clash.AddPopup<screens::Menu>();
    Console::registry = &clash;
    EXPECT_EQ(ErrorOf([] { MakeStateMachine<Console>(); }),
              "State [Menu] is already registered in machine [Console]");
}

// One row of the table. What setup writes to the journal is thrown away, so the expected journal
// holds just the effects of action. The current screen and the stack, lowest popup first, are
// compared afterwards.
struct OperationCase {
    const char* name;
    std::function<void(Console&)> setup;
    std::function<void(Console&)> action;
    Names journal;
    std::string current;
    Names stack;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case by its name,
// instead of dumping the bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}

class UIOperationTest : public UIStateMachineTest,
                        public ::testing::WithParamInterface<OperationCase> {};

TEST_P(UIOperationTest, NotifiesAndAnnouncesInItsOrder) {
    GetParam().setup(*ui);
    journal.clear();
    GetParam().action(*ui);
    EXPECT_EQ(journal, GetParam().journal);
    EXPECT_EQ(ui->GetCurrentStateName(), GetParam().current);
    EXPECT_EQ(Stack(), GetParam().stack);
}

void MenuWithPause(Console& ui) {
    ui.ChangeScreen<screens::Menu>();
    ui.ShowPopup<screens::Pause>();
}
void MenuWithPauseAndAsk(Console& ui) {
    MenuWithPause(ui);
    ui.ShowPopup<screens::Ask>();
}
// Menu is visited first so that there is a screen to go back to. Despite the order of words in the
// name, Pause lies over Game.
void GameAfterMenuWithPause(Console& ui) {
    ui.ChangeScreen<screens::Menu>();
    ui.ChangeScreen<screens::Game>();
    ui.ShowPopup<screens::Pause>();
}

// Rules the rows pin down: ShowPopup announces before the popup enters, ChangeScreen after the new
// screen has entered. CloseCurrentPopup announces what will remain before the popup exits, so with
// Pause and Ask open it gives "updated(Menu,Pause)" and then "Ask.exit>Pause". When popups are
// closed together, each exits towards "none", even with another still below it. CloseScreen makes
// the same moves as BackToPreviousScreen but without the announcement. Changing to the current
// screen closes the popups and announces, yet the screen neither exits nor enters.
INSTANTIATE_TEST_SUITE_P(
    BaseUIStateMachine, UIOperationTest,
    ::testing::Values(
        // The popups close before the switch in ChangeScreen and after it in ChangeState.
        OperationCase{
            "ChangeScreenClosesPopupsFirst",
            MenuWithPause,
            [](Console& ui) { ui.ChangeScreen<screens::Game>(); },
            {"Pause.exit>none", "Menu.exit>Game", "Game.enter<Menu", "changing(Game,null)"},
            "Game",
            {}},
        OperationCase{
            "ChangeStateClosesPopupsAfterTheSwitch",
            MenuWithPause,
            [](Console& ui) { ui.ChangeState<Console::Game>(); },
            {"Menu.exit>Game", "Game.enter<Menu", "Pause.exit>none", "changing(Game,null)"},
            "Game",
            {}},
        OperationCase{"ChangeScreenWithAPopup",
                      MenuWithPause,
                      [](Console& ui) { ui.ChangeScreen<screens::Game, screens::Ask>(); },
                      {"Pause.exit>none", "Menu.exit>Game", "Game.enter<Menu", "changing(Game,Ask)",
                       "Ask.enter<Game"},
                      "Game",
                      {"Ask"}},
        OperationCase{"ChangeScreenToTheCurrentScreen",
                      MenuWithPause,
                      [](Console& ui) { ui.ChangeScreen<screens::Menu>(); },
                      {"Pause.exit>none", "changing(Menu,null)"},
                      "Menu",
                      {}},
        OperationCase{"ShowPopupOverTheScreen",
                      [](Console& ui) { ui.ChangeScreen<screens::Menu>(); },
                      [](Console& ui) { ui.ShowPopup<screens::Pause>(); },
                      {"changing(Menu,Pause)", "Pause.enter<Menu"},
                      "Menu",
                      {"Pause"}},
        OperationCase{"ShowPopupOverAPopup",
                      MenuWithPause,
                      [](Console& ui) { ui.ShowPopup<screens::Ask>(); },
                      {"changing(Menu,Ask)", "Ask.enter<Pause"},
                      "Menu",
                      {"Pause", "Ask"}},
        OperationCase{"CloseTheOnlyPopup",
                      MenuWithPause,
                      [](Console& ui) { ui.CloseCurrentPopup(); },
                      {"updated(Menu,null)", "Pause.exit>none"},
                      "Menu",
                      {}},
        OperationCase{"CloseTheUpperOfTwoPopups",
                      MenuWithPauseAndAsk,
                      [](Console& ui) { ui.CloseCurrentPopup(); },
                      {"updated(Menu,Pause)", "Ask.exit>Pause"},
                      "Menu",
                      {"Pause"}},
        OperationCase{"ClosePopupWhenNoneIsOpen",
                      [](Console& ui) { ui.ChangeScreen<screens::Menu>(); },
                      [](Console& ui) { ui.CloseCurrentPopup(); },
                      {},
                      "Menu",
                      {}},
        OperationCase{"CloseAllPopupsNewestFirstWithoutAnnouncing",
                      MenuWithPauseAndAsk,
                      [](Console& ui) { ui.CloseAllPopups(); },
                      {"Ask.exit>none", "Pause.exit>none"},
                      "Menu",
                      {}},
        OperationCase{"CloseScreenGoesBack",
                      GameAfterMenuWithPause,
                      [](Console& ui) { ui.CloseScreen(); },
                      {"Pause.exit>none", "Game.exit>Menu", "Menu.enter<Game"},
                      "Menu",
                      {}},
        OperationCase{
            "BackToPreviousScreenAnnouncesTheScreen",
            GameAfterMenuWithPause,
            [](Console& ui) { ui.BackToPreviousScreen(); },
            {"Pause.exit>none", "Game.exit>Menu", "Menu.enter<Game", "changing(Menu,null)"},
            "Menu",
            {}},
        OperationCase{"CloseScreenAsksTheStateToClose",
                      [](Console& ui) { ui.ChangeScreen<screens::Finish>(); },
                      [](Console& ui) { ui.CloseScreen(); },
                      {"Finish.close"},
                      "Finish",
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each ChangeScreen appends the state that was current before it. The first call records null,
// shown as "none", the second Menu, and the third Game, although it changes from Game to itself.
TEST_F(UIStateMachineTest, ChangeScreenRecordsTheScreenLeft) {
    ui->ChangeScreen<screens::Menu>();
    ui->ChangeScreen<screens::Game>();
    ui->ChangeScreen<screens::Game>();
    Names history;
    for (const UIState* state : ui->GetStatesHistory()) {
        history.push_back(NameOf(state));
    }
    EXPECT_EQ(history, (Names{"none", "Menu", "Game"}));
}

// PreReset drops the current state without notifying it: the journal, cleared just before, later
// holds nothing but the exit of Pause. The popup stack is not touched by the reset.
TEST_F(UIStateMachineTest, PopupsStayOpenAcrossAResetUntilTheNextScreenChange) {
    MenuWithPause(*ui);
    journal.clear();
    Events::PreReset.Call();
    EXPECT_EQ(ui->GetCurrentState(), nullptr);
    EXPECT_EQ(Stack(), Names{"Pause"});

    ui->CloseScreen();  // no screen to close: only the popups go
    EXPECT_EQ(journal, Names{"Pause.exit>none"});
    journal.clear();
    // With no current state the popup enters from "none", while the announcement still carries
    // Menu, the last screen announced. The screen change then closes the popup before Menu enters.
    ui->ShowPopup<screens::Pause>();
    ui->ChangeScreen<screens::Menu>();
    EXPECT_EQ(journal, (Names{"changing(Menu,Pause)", "Pause.enter<none", "Pause.exit>none",
                              "Menu.enter<none", "changing(Menu,null)"}));
}

// Only the newest open popup is on top: one open below another is not, nor any with none open.
TEST_F(UIStateMachineTest, OnlyTheNewestPopupIsOnTop) {
    ui->ChangeScreen<screens::Menu>();
    EXPECT_FALSE(ui->IsPopupOnTop<screens::Pause>());
    MenuWithPauseAndAsk(*ui);
    EXPECT_TRUE(ui->IsPopupOnTop<screens::Ask>());
    EXPECT_FALSE(ui->IsPopupOnTop<screens::Pause>());
    // Menu is the current screen, not a popup, and so does not count as on top.
    EXPECT_FALSE(ui->IsPopupOnTop<screens::Menu>());
    ui->CloseCurrentPopup();
    EXPECT_TRUE(ui->IsPopupOnTop<screens::Pause>());
}

TEST_F(UIStateMachineTest, TheBusUpdateReachesTheCurrentScreen) {
    int updates = 0;
    // The handler is attached to Game's state alone. The first update comes before any screen is
    // current and is lost, the second arrives, hence one.
    ui->GetState("Game").update += [&updates] { ++updates; };
    Events::Update.Call();
    ui->ChangeScreen<screens::Game>();
    Events::Update.Call();
    EXPECT_EQ(updates, 1);
}

TEST_F(UIStateMachineTest, ALinkedPresentationShowsWithItsStateAndHidesWhenItIsLeft) {
    // The presentations are made as components in the scene and then linked. LinkToState finds the
    // state by the presentation's class name, so the objects' own lower-case names play no part.
    auto& menu = ActiveScene().CreateObject("menu").AddComponent<screens::Menu>();
    auto& pause = ActiveScene().CreateObject("pause").AddComponent<screens::Pause>();
    ui->LinkToState(menu);
    ui->LinkToState(pause);
    EXPECT_EQ(ui->GetState("Menu").screen.Get(), &menu);

    ui->ChangeScreen<screens::Menu>();
    ui->ShowPopup<screens::Pause>();
    ui->ChangeScreen<screens::Game>();
    // Every show follows its state's enter and every hide its state's exit. Game has no linked
    // presentation, so it adds only its notifications.
    EXPECT_EQ(journal,
              (Names{"Menu.enter<none", "Menu.show", "changing(Menu,null)", "changing(Menu,Pause)",
                     "Pause.enter<Menu", "Pause.show", "Pause.exit>none", "Pause.hide",
                     "Menu.exit>Game", "Menu.hide", "Game.enter<Menu", "changing(Game,null)"}));
}

TEST_F(UIStateMachineTest, LinkingAPresentationWithoutAStateIsAnError) {
    // Credits is a valid presentation class but is left out of MakeRegistry, so there is no state
    // to link it to.
    auto& credits = ActiveScene().CreateObject("credits").AddComponent<screens::Credits>();
    EXPECT_EQ(ErrorOf([&] { ui->LinkToState(credits); }),
              "Link is impossible. There is no state Credits");
}

TEST_F(UIStateMachineTest, OverrideStateReplacesByClassNameAndKeepsTheOldStateUsable) {
    ui->ChangeScreen<screens::Game>();
    UIState* old = ui->GetCurrentState();
    // The name and the machine are set by hand before the state is handed over. The raw pointer is
    // taken first, because the move leaves replacement empty.
    auto replacement = std::make_unique<Console::Game>();
    replacement->SetName("Game");
    replacement->SetStateMachine(ui.get());
    UIState* fresh = replacement.get();
    ui->OverrideState(std::move(replacement));

    EXPECT_EQ(&ui->GetState("Game"), fresh);
    // The override changes what a lookup by name returns, but does not switch the current state.
    // The old object therefore has to outlive its replacement, since its exit is still to come.
    EXPECT_EQ(ui->GetCurrentState(), old);
    journal.clear();
    ui->ChangeScreen<screens::Menu>();  // leaves the replaced state, still alive
    EXPECT_EQ(journal.front(), "Game.exit>Menu");
}

}  // namespace
}  // namespace Quoriel
