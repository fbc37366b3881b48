/*
 * Checks how a state machine switches: which notifications fire, what goes into the history, which
 * state and name are current afterwards and which errors are raised. The states of Walker write
 * each enter and exit to a shared journal; a test usually prepares a state with Init, clears the
 * journal, acts, and then compares journal and history. Init records the state it starts in, while
 * a recorded switch records the state being left, so Init of A followed by a switch to B leaves A,
 * A. Further tests cover the pre-reset event, callbacks that act during a notification, state
 * lookup and the frame callbacks.
 */
#include "appframe/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "appframe/events.h"

namespace Quoriel {
namespace {

// Set-up empties it, and many tests clear it again after their preparation so that the comparison
// covers just the step under test.
std::vector<std::string> journal;

// A null state gives "none". That appears in a notification when there was no previous state, and
// would stand for a history record made without one.
std::string NameOf(const State* state) {
    return state != nullptr ? state->name : "none";
}

// Notes its notifications as "A.enter<previous" and "A.exit>next".
class Step : public State {
    FLOSS_OBJECT(Step, State, "Tests.Step")

public:
    void OnEnter(State* previousState) override {
        // Written before the base call, so entries made by whatever that call sets off come after
        // this one.
        journal.push_back(name + ".enter<" + NameOf(previousState));
        State::OnEnter(previousState);
    }
    void OnExit(State* nextState) override {
        journal.push_back(name + ".exit>" + NameOf(nextState));
        State::OnExit(nextState);
    }
};

class Walker : public StateMachine<Step> {
    FLOSS_OBJECT(Walker, StateMachine<Step>, "Tests.Walker")

public:
    class A : public Step {
        FLOSS_OBJECT(A, Step, "Tests.Walker.A")
    };
    class B : public Step {
        FLOSS_OBJECT(B, Step, "Tests.Walker.B")
    };
    class C : public Step {
        FLOSS_OBJECT(C, Step, "Tests.Walker.C")
    };
    class D : public Step {
        FLOSS_OBJECT(D, Step, "Tests.Walker.D")
    };
    class E : public Step {
        FLOSS_OBJECT(E, Step, "Tests.Walker.E")
    };
    // Derives from A, so asking whether the current state is some kind of A and whether it is
    // exactly A give different answers.
    class Sprint : public A {
        FLOSS_OBJECT(Sprint, A, "Tests.Walker.Sprint")
    };

    // Six concrete classes with six different names, so none is skipped and the machine starts
    // with six states.
    static std::span<const StateClass> NestedStates() {
        return StateClasses<A, B, C, D, E, Sprint>();
    }
};

// A state class the machine does not declare.
class Stranger : public Step {
    FLOSS_OBJECT(Stranger, Step, "Tests.Stranger")
};

using A = Walker::A;
using B = Walker::B;
using C = Walker::C;
using D = Walker::D;
using E = Walker::E;
using Sprint = Walker::Sprint;

// Gives the names from oldest to newest; the last one is where going back leads next.
std::vector<std::string> History(const Walker& machine) {
    std::vector<std::string> names;
    for (const Step* state : machine.GetStatesHistory()) {
        names.push_back(NameOf(state));
    }
    return names;
}

using Names = std::vector<std::string>;

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        machine = MakeStateMachine<Walker>();
    }
    std::unique_ptr<Walker> machine;
};

TEST_F(StateMachineTest, StartsWithoutAStateAndInitNotifiesOnlyTheNewState) {
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
    EXPECT_EQ(machine->GetStatesCount(), 6u);

    machine->Init<A>();
    machine->ChangeState<B>();
    journal.clear();
    // A second Init starts afresh: B is current but gets no exit, C sees no previous state, and
    // the records of A are replaced by the single record C.
    machine->Init<C>();

    EXPECT_EQ(journal, Names{"C.enter<none"});
    EXPECT_EQ(machine->GetCurrentStateName(), "C");
    EXPECT_EQ(History(*machine), Names{"C"});
}

// One way of switching from A to B, with the journal and the history it should leave.
struct SwitchCase {
    const char* name;
    SwitchType switchType;
    // Whether the state being left is added to the history; independent of which notifications
    // fire.
    bool save;
    Names notifications;
    Names history;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchTest : public StateMachineTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, FiresTheChosenNotificationsAndRecordsOnRequest) {
    // Leaves A current and the history at {A}. A recorded switch then gives {A, A}, and an
    // unrecorded one stays at {A}.
    machine->Init<A>();
    journal.clear();

    machine->SwitchToState("B", GetParam().switchType, GetParam().save);

    EXPECT_EQ(journal, GetParam().notifications);
    EXPECT_EQ(History(*machine), GetParam().history);
    // The state and its name are checked separately because the machine keeps them separately:
    // after a pre-reset the name remains while the state is null.
    EXPECT_EQ(NameOf(machine->GetCurrentState()), "B");
    EXPECT_EQ(machine->GetCurrentStateName(), "B");
}

INSTANTIATE_TEST_SUITE_P(
    StateMachine, SwitchTest,
    ::testing::Values(
        SwitchCase{"Regular", SwitchType::Regular, true, {"A.exit>B", "B.enter<A"}, {"A", "A"}},
        SwitchCase{
            "RegularUnrecorded", SwitchType::Regular, false, {"A.exit>B", "B.enter<A"}, {"A"}},
        SwitchCase{"NoEvents", SwitchType::NoEvents, false, {}, {"A"}},
        SwitchCase{"NoEventsRecorded", SwitchType::NoEvents, true, {}, {"A", "A"}},
        SwitchCase{"ExitOnly", SwitchType::FirePrevExitEvent, false, {"A.exit>B"}, {"A"}},
        SwitchCase{"EnterOnly", SwitchType::FireNextEnterEvent, false, {"B.enter<A"}, {"A"}},
        SwitchCase{"BothBits",
                   SwitchType::FirePrevExitEvent | SwitchType::FireNextEnterEvent,
                   false,
                   {"A.exit>B", "B.enter<A"},
                   {"A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateMachineTest, ChangeStateToTheCurrentStateRecordsItAndFiresNothing) {
    machine->Init<A>();
    journal.clear();
    machine->ChangeState<A>();
    EXPECT_TRUE(journal.empty());
    // The first A is Init's record and the second comes from the change, which is recorded even
    // though the state stays the same.
    EXPECT_EQ(History(*machine), (Names{"A", "A"}));
}

TEST_F(StateMachineTest, ChangeStateFormsAllSwitchByClassName) {
    machine->Init<A>();
    machine->ChangeState(machine->GetState<B>());
    EXPECT_EQ(machine->GetCurrentStateName(), "B");
    machine->ChangeState(C::StaticType());
    EXPECT_EQ(machine->GetCurrentStateName(), "C");
    // Here the state itself asks for the switch and passes it on to the machine it belongs to.
    machine->GetState<C>().GoTo<D>();
    EXPECT_EQ(machine->GetCurrentStateName(), "D");
    // Four records were made: A by Init, then A, B and C by the three switches. The history holds
    // three, so the oldest A is gone.
    EXPECT_EQ(History(*machine), (Names{"A", "B", "C"}));
}

TEST_F(StateMachineTest, HistoryKeepsTheNewestThreeRecords) {
    machine->Init<A>();
    machine->ChangeState<B>();
    machine->ChangeState<C>();
    machine->ChangeState<D>();
    // The fifth record: Init made A, and the four switches added A, B, C and D.
    machine->ChangeState<E>();
    // Init's record and the first switch's are gone.
    EXPECT_EQ(History(*machine), (Names{"B", "C", "D"}));

    journal.clear();
    // Takes the newest record, D, off the history and switches to it with both notifications. E is
    // not recorded, otherwise going back again would return to it.
    machine->BackToPreviousState();
    EXPECT_EQ(journal, (Names{"E.exit>D", "D.enter<E"}));
    EXPECT_EQ(History(*machine), (Names{"B", "C"}));
    // Uses up a record just as BackToPreviousState does: this goes to C and leaves {B}, and the
    // next call goes to B and leaves nothing.
    machine->ChangeToPreviousState();
    machine->BackToPreviousState();
    EXPECT_EQ(machine->GetCurrentStateName(), "B");
    EXPECT_TRUE(History(*machine).empty());
}

TEST_F(StateMachineTest, GoingBackTwiceAfterOneSwitchEndsInAnError) {
    machine->Init<A>();
    // The history is now {A, A}, one record from Init and one from this switch, which allows two
    // steps back before the error.
    machine->ChangeState<B>();
    machine->BackToPreviousState();
    EXPECT_EQ(machine->GetCurrentStateName(), "A");
    journal.clear();
    machine->BackToPreviousState();  // the record of Init: A again, a no-op
    EXPECT_TRUE(journal.empty());
    try {
        machine->BackToPreviousState();
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "There is no state machines previous states");
    }
}

TEST_F(StateMachineTest, PreResetDropsTheStateSilentlyAndKeepsNameAndHistory) {
    machine->Init<A>();
    machine->ChangeState<B>();
    int updates = 0;
    // Counts updates that reach B, to show below that the machine no longer passes them on once it
    // has dropped the state.
    machine->GetState<B>().update += [&updates] { ++updates; };
    journal.clear();

    // The machine is not called directly; it reacts because it listens to this event.
    Events::PreReset.Call();

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(machine->GetCurrentState(), nullptr);
    EXPECT_EQ(machine->GetCurrentStateName(), "B");
    EXPECT_EQ(History(*machine), (Names{"A", "A"}));
    // With no current state even the base class of the states does not match, so the test has to
    // come out false and not fail on a null state.
    EXPECT_FALSE(machine->IsState<Step>());
    EXPECT_FALSE(machine->IsState({&B::StaticType()}));
    machine->Update();
    EXPECT_EQ(updates, 0);
}

TEST_F(StateMachineTest, GoingBackToTheRecordOfAStatelessSwitchIsAnError) {
    machine->Init<A>();
    Events::PreReset.Call();
    machine->ChangeState<C>();  // records "no state"
    EXPECT_EQ(journal.back(), "C.enter<none");
    try {
        // The newest record is the one without a state. It raises the same error as an empty
        // history, although Init's record of A still lies beneath it.
        machine->BackToPreviousState();
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "There is no state machines previous states");
    }
    // The failed step back leaves the current state as it was.
    EXPECT_EQ(machine->GetCurrentStateName(), "C");
}

TEST_F(StateMachineTest, ADestroyedMachineNoLongerHearsThePreReset) {
    // Taken while the machine is still listening. The difference is compared, not a fixed number,
    // so other listeners do not matter.
    const std::size_t before = Events::PreReset.Count();
    machine.reset();
    EXPECT_EQ(Events::PreReset.Count(), before - 1);
    // If the destroyed machine were still on the event's list, this call would reach an object
    // that no longer exists.
    Events::PreReset.Call();
}

// An action that must fail on a fresh Walker, the exact message, and the history afterwards.
struct ErrorCase {
    const char* name;
    std::function<void(Walker&)> action;
    const char* message;
    // Tells whether the failing call had already made its record.
    Names historyAfter;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class StateMachineErrorTest : public StateMachineTest,
                              public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StateMachineErrorTest, RaisesTheErrorWithItsMessage) {
    try {
        GetParam().action(*machine);
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    EXPECT_EQ(History(*machine), GetParam().historyAfter);
}

INSTANTIATE_TEST_SUITE_P(
    StateMachine, StateMachineErrorTest,
    ::testing::Values(
        ErrorCase{"InitOfAnUnknownState",
                  [](Walker& m) { m.Init<Stranger>(); },
                  "Machine [Walker] does not have state [Stranger]",
                  {}},
        // The record is made before the failure.
        ErrorCase{"SwitchToAnUnknownState",
                  [](Walker& m) {
                      m.Init<A>();
                      // With the default arguments the switch is recorded, so the failed attempt
                      // adds a second A to the one from Init.
                      m.SwitchToState("Nowhere");
                  },
                  "Transition called from [A]Machine [Walker] does not have state [Nowhere]\n",
                  {"A", "A"}},
        // The message names the class of the current state, not its key.
        ErrorCase{"SwitchFromASubclassState",
                  [](Walker& m) {
                      m.Init<Sprint>();
                      m.ChangeState<Stranger>();
                  },
                  "Transition called from [Sprint]Machine [Walker] does not have state "
                  "[Stranger]\n",
                  {"Sprint", "Sprint"}},
        ErrorCase{"SwitchWithoutACurrentState",
                  [](Walker& m) { m.SwitchToState("Nowhere", SwitchType::Regular, false); },
                  "Transition called from []Machine [Walker] does not have state [Nowhere]\n",
                  {}},
        ErrorCase{"GoingBackWithAnEmptyHistory",
                  [](Walker& m) { m.BackToPreviousState(); },
                  "There is no state machines previous states",
                  {}},
        ErrorCase{"GetStateOfAnUnknownName",
                  [](Walker& m) { m.GetState("Nowhere"); },
                  "State [Nowhere] is not registered in machine [Walker]",
                  {}},
        ErrorCase{"RegisterStateUnderATakenName",
                  [](Walker& m) { m.RegisterState(std::string("A"), std::make_unique<Step>()); },
                  "State [A] is already registered in machine [Walker]",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Registering by class under a taken name keeps the existing state and destroys the new one
// without an error. Registering by a string name raises an error instead, as the last error case
// above shows.
TEST_F(StateMachineTest, RegisteringByClassKeepsTheFirstStateOfAName) {
    auto second = std::make_unique<A>();
    // Read before the move, because second is null afterwards; the id can still be asked about
    // once the object is gone.
    const engine::ObjectId secondId = second->Id();
    machine->RegisterState(StateClass::Of<A>(), std::move(second));
    EXPECT_FALSE(engine::Object::IsAlive(secondId));  // dropped
    EXPECT_NE(machine->GetState("A").Id(), secondId);

    auto stranger = std::make_unique<Stranger>();
    // Kept for the comparison below, since ownership passes to the machine with the move. An equal
    // address shows that the very same object was registered.
    Step* registered = stranger.get();
    machine->RegisterState(StateClass::Of<Stranger>(), std::move(stranger));
    EXPECT_EQ(&machine->GetState("Stranger"), registered);
    EXPECT_TRUE(machine->ContainsState<Stranger>());
}

TEST_F(StateMachineTest, AnExitCallbackSwitchIsOverwrittenByTheSwitchInProgress) {
    machine->Init<A>();
    bool switched = false;
    Walker* m = machine.get();
    struct Switcher {
        Walker* machine;
        bool* switched;
        void Run() {
            // The nested switch leaves A a second time and so runs this callback again; without
            // the flag it would start switch after switch without end.
            if (!*switched) {
                *switched = true;
                machine->ChangeState<C>();
            }
        }
    } switcher{m, &switched};
    machine->GetState<A>().exit += {&switcher, &Switcher::Run};
    journal.clear();

    // A is still current while its exit callbacks run, so the nested change logs its own exit of A
    // and enters C. The outer change then carries on with A as the previous state, which is why B
    // sees A and C never gets an exit.
    machine->ChangeState<B>();

    // The nested switch to C ran in full; then the outer one set B and entered it.
    EXPECT_EQ(journal, (Names{"A.exit>B", "A.exit>C", "C.enter<A", "B.enter<A"}));
    EXPECT_EQ(NameOf(machine->GetCurrentState()), "B");
    EXPECT_EQ(machine->GetCurrentStateName(), "B");
}

TEST_F(StateMachineTest, AnEnterCallbackAddedDuringEnterRunsFromTheNextEnter) {
    int late = 0;
    bool added = false;
    struct Adder {
        State* state;
        int* late;
        bool* added;
        void Run() {
            // Without the flag each enter of A would add one more counting callback.
            if (!*added) {
                *added = true;
                // Captures the pointer itself and not the Adder, so the callback counts straight
                // into the test's variable.
                state->enter += [l = late] { ++*l; };
            }
        }
    } adder{&machine->GetState<A>(), &late, &added};
    machine->GetState<A>().enter += {&adder, &Adder::Run};

    machine->Init<A>();
    // Init has entered A and the callback was added during that enter, but it has not run. The
    // return to A below runs it once.
    EXPECT_EQ(late, 0);
    machine->ChangeState<B>();
    machine->ChangeState<A>();
    EXPECT_EQ(late, 1);
}

TEST_F(StateMachineTest, IsStateByKindOrByExactClass) {
    machine->Init<Sprint>();
    EXPECT_TRUE(machine->IsState<A>());
    EXPECT_TRUE(machine->IsState<Sprint>());
    EXPECT_FALSE(machine->IsState<B>());
    // The braced form compares exact classes, so A does not match a current Sprint, while the
    // template form above accepts derived classes.
    EXPECT_FALSE(machine->IsState({&A::StaticType()}));
    // One matching class in the list is enough.
    EXPECT_TRUE(machine->IsState({&B::StaticType(), &Sprint::StaticType()}));
}

TEST_F(StateMachineTest, FrameCallbacksReachOnlyTheCurrentState) {
    Names calls;
    struct Note {
        Names* calls;
        const char* label;
        void Run() { calls->push_back(label); }
    } aUpdate{&calls, "A.update"}, aLate{&calls, "A.late"}, aFixed{&calls, "A.fixed"},
        bUpdate{&calls, "B.update"};
    machine->GetState<A>().update += {&aUpdate, &Note::Run};
    machine->GetState<A>().lateUpdate += {&aLate, &Note::Run};
    machine->GetState<A>().fixedUpdate += {&aFixed, &Note::Run};
    // Registered although B never becomes current, so a "B.update" in the calls would show that
    // updates reach other states too.
    machine->GetState<B>().update += {&bUpdate, &Note::Run};

    // Without a current state this does nothing; the list compared at the end has no entry from
    // it.
    machine->Update();  // no current state yet
    machine->Init<A>();
    machine->Update();
    machine->LateUpdate();
    machine->FixedUpdate();
    EXPECT_EQ(calls, (Names{"A.update", "A.late", "A.fixed"}));
}

TEST_F(StateMachineTest, GetStateReturnsTheRegisteredStateAsTheAskedClass) {
    EXPECT_EQ(&machine->GetState<B>(), &machine->GetState("B"));
    // The name or type selects the state, and the template argument says as which class to return
    // it, so a base class such as Step works as well.
    EXPECT_EQ(&machine->GetState<Step>("B"), &machine->GetState(B::StaticType()));
    // The name is registered but its state is no B, so the failure comes from the cast and not
    // from the lookup with its "not registered" message.
    EXPECT_THROW(machine->GetState<B>("A"), std::bad_cast);
    EXPECT_TRUE(machine->ContainsState("E"));
    EXPECT_TRUE(machine->ContainsState(E::StaticType()));
    EXPECT_FALSE(machine->ContainsState<Stranger>());
}

}  // namespace
}  // namespace Quoriel
