/*
 * Checks which state classes a machine creates from the NestedStates lists, and which class wins
 * when two share a name. A plain machine reads its own list first and then its base's; a hosted
 * machine reads its own classes first, then those of its host, and also fills the host members of
 * the states it creates. The expectations compare addresses of type objects, because a name alone
 * cannot tell one Run from another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appframe/hosted_state_machine.h"
#include "appframe/state_machine.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

// --- A plain machine and its base, each with nested states -----------------------------------

class Pace : public State {
    FLOSS_OBJECT(Pace, State, "Tests.Pace")
};

// Derives from State but not from Pace: never a candidate.
class Unrelated : public State {
    FLOSS_OBJECT(Unrelated, State, "Tests.Unrelated")
};

// Exists to give the tests a state class that is a template instance, Hold<int>.
template <class X>
class Hold : public Pace {
    FLOSS_OBJECT(Hold, Pace, "Tests.Hold")
};

class BaseStrider : public StateMachine<Pace> {
    FLOSS_OBJECT(BaseStrider, StateMachine<Pace>, "Tests.BaseStrider")

public:
    class Idle : public Pace {
        FLOSS_OBJECT(Idle, Pace, "Tests.BaseStrider.Idle")
    };
    class Run : public Pace {
        FLOSS_OBJECT(Run, Pace, "Tests.BaseStrider.Run")
    };
    class Pending : public Pace {
        FLOSS_OBJECT(Pending, Pace, "Tests.BaseStrider.Pending")

    public:
        // Being pure, this makes Pending abstract, so no object of it can be created and
        // collection has to pass over it.
        virtual void Decide() = 0;
    };
    static std::span<const StateClass> NestedStates() {
        // Of these five, Idle and Run can become states; the other three are listed to show that
        // they are skipped without an error.
        return StateClasses<Idle, Run, Pending, Unrelated, Pace>();
    }
};

class Strider : public BaseStrider {
    FLOSS_OBJECT(Strider, BaseStrider, "Tests.Strider")

public:
    // Not derived from BaseStrider::Run: a state of the same name replaces it all the same.
    class Run : public Pace {
        FLOSS_OBJECT(Run, Pace, "Tests.Strider.Run")
    };
    class Jump : public Pace {
        FLOSS_OBJECT(Jump, Pace, "Tests.Strider.Jump")
    };
    // Hides the base's function of the same name and does not repeat its entries. The tests still
    // expect the base's Idle, so the base's list has to be read separately.
    static std::span<const StateClass> NestedStates() { return StateClasses<Run, Jump>(); }
};

// A machine that declares nothing itself and inherits its base's states.
class QuietStrider : public BaseStrider {
    FLOSS_OBJECT(QuietStrider, BaseStrider, "Tests.QuietStrider")
};

class GenericStrider : public StateMachine<Pace> {
    FLOSS_OBJECT(GenericStrider, StateMachine<Pace>, "Tests.GenericStrider")

public:
    class Walk : public Pace {
        FLOSS_OBJECT(Walk, Pace, "Tests.GenericStrider.Walk")
    };
    // Walk is a valid state, so the single generic entry is enough to make the creation fail.
    static std::span<const StateClass> NestedStates() { return StateClasses<Walk, Hold<int>>(); }
};

// Returns a reference, so that callers can compare the address with that of a StaticType().
const engine::Type& TypeOfState(StateMachine<Pace>& machine, const char* name) {
    return machine.GetState(name).GetType();
}

TEST(StateCollectionTest, OwnClassBeforeBaseFirstNameWinsAbstractAndUnrelatedSkipped) {
    auto machine = MakeStateMachine<Strider>();
    // Run and Jump come from Strider and Idle from BaseStrider, whose own Run finds its name
    // already taken.
    EXPECT_EQ(machine->GetStatesCount(), 3u);
    EXPECT_EQ(&TypeOfState(*machine, "Run"), &Strider::Run::StaticType());
    EXPECT_EQ(&TypeOfState(*machine, "Jump"), &Strider::Jump::StaticType());
    EXPECT_EQ(&TypeOfState(*machine, "Idle"), &BaseStrider::Idle::StaticType());
    EXPECT_FALSE(machine->ContainsState("Pending"));    // abstract
    EXPECT_FALSE(machine->ContainsState("Unrelated"));  // not a Pace
    EXPECT_FALSE(machine->ContainsState("Pace"));       // the state class itself

    Pace& run = machine->GetState("Run");
    // Collection also gives each state its key as name and a pointer back to the machine that
    // holds it.
    EXPECT_EQ(run.name, "Run");
    EXPECT_EQ(run.machine, machine.get());
}

TEST(StateCollectionTest, AMachineWithoutItsOwnListUsesItsBases) {
    auto machine = MakeStateMachine<QuietStrider>();
    // Idle and Run of BaseStrider; its abstract and unsuitable entries are skipped here as well.
    EXPECT_EQ(machine->GetStatesCount(), 2u);
    EXPECT_EQ(&TypeOfState(*machine, "Run"), &BaseStrider::Run::StaticType());
}

TEST(StateCollectionTest, AGenericStateClassIsAnError) {
    try {
        MakeStateMachine<GenericStrider>();
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        // Compared character for character, so any change to the message's wording has to be made
        // here too.
        EXPECT_STREQ(error.what(),
                     "Hosted State Machine is currently doesn't support creating state machine "
                     "and provide host for classes which is generic typed.");
    }
}

TEST(StateCollectionTest, RecognisesClassTemplateInstancesAsGeneric) {
    EXPECT_TRUE(StateClass::Of<Hold<int>>().isGeneric);
    EXPECT_FALSE(StateClass::Of<Strider::Run>().isGeneric);
}

// --- A hosted machine: machine classes first, then the host's class chain --------------------

class Stride : public State {
    FLOSS_OBJECT(Stride, State, "Tests.Stride")
};

class Runner : public Entities::Node {
    FLOSS_OBJECT(Runner, Entities::Node, "Tests.Runner")

public:
    class Run : public Stride {
        FLOSS_OBJECT(Run, Stride, "Tests.Runner.Run")

    public:
        Runner* host = nullptr;
    };
    class Walk : public Stride {
        FLOSS_OBJECT(Walk, Stride, "Tests.Runner.Walk")

    public:
        // The weak form of a host member; the other states use a plain pointer, so both forms are
        // covered.
        engine::Weak<Runner> host;
    };
    class Idle : public Stride {
        FLOSS_OBJECT(Idle, Stride, "Tests.Runner.Idle")

    public:
        // With Legs as the machine this class is not used, since Legs has an Idle of its own that
        // takes the name first.
        Runner* host = nullptr;
    };
    static std::span<const StateClass> NestedStates() { return StateClasses<Run, Walk, Idle>(); }
};

class Sprinter : public Runner {
    FLOSS_OBJECT(Sprinter, Runner, "Tests.Sprinter")

public:
    // Derives from the base's Run; both classes declare their own `host`.
    class Run : public Runner::Run {
        FLOSS_OBJECT(Run, Runner::Run, "Tests.Sprinter.Run")

    public:
        // Hides the member of Runner::Run instead of replacing it, so one Sprinter::Run object
        // holds two separate host pointers and both need a value.
        Sprinter* host = nullptr;
    };
    static std::span<const StateClass> NestedStates() { return StateClasses<Run>(); }
};

class Legs : public HostedStateMachine<Stride> {
    FLOSS_OBJECT(Legs, HostedStateMachine<Stride>, "Tests.Legs")

public:
    // The machine's own Idle comes before the host's.
    class Idle : public Stride {
        FLOSS_OBJECT(Idle, Stride, "Tests.Legs.Idle")
    };
    static std::span<const StateClass> NestedStates() { return StateClasses<Idle>(); }
};

// Supplies a scene in which host components can be created. Sprinter is the one host class
// declared, yet the tests also expect the states of its base Runner, even when the host is a plain
// Runner.
class HostedStateMachineTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Host classes are declared at start-up with their types.
        StateDeclarations::Declare<Sprinter>();
    }
};

TEST_F(HostedStateMachineTest, MachineBeforeHostAndTheHostsOwnClassBeforeItsBase) {
    Sprinter& sprinter = ActiveScene().CreateObject("sprinter").AddComponent<Sprinter>();
    auto machine = MakeHostedStateMachine<Legs>(sprinter);

    EXPECT_EQ(machine->GetHost(), &sprinter);
    // Idle from Legs, Run from Sprinter and Walk from Runner. Runner's own Run and Idle are
    // dropped because those names are taken by the time its list is read.
    EXPECT_EQ(machine->GetStatesCount(), 3u);
    EXPECT_EQ(&machine->GetState("Idle").GetType(), &Legs::Idle::StaticType());
    EXPECT_EQ(&machine->GetState("Run").GetType(), &Sprinter::Run::StaticType());
    EXPECT_EQ(&machine->GetState("Walk").GetType(), &Runner::Walk::StaticType());
}

TEST_F(HostedStateMachineTest, EveryHostMemberAlongAStatesClassChainGetsTheHost) {
    Sprinter& sprinter = ActiveScene().CreateObject("sprinter").AddComponent<Sprinter>();
    auto machine = MakeHostedStateMachine<Legs>(sprinter);

    auto& run = machine->GetState<Sprinter::Run>();
    EXPECT_EQ(run.host, &sprinter);
    // The cast reaches the host declared in Runner::Run, which run.host above hides. Filling just
    // the most derived member would leave this one null.
    EXPECT_EQ(static_cast<Runner::Run&>(run).host, &sprinter);
    EXPECT_EQ(machine->GetState<Runner::Walk>().host.Get(), &sprinter);
}

TEST_F(HostedStateMachineTest, ABaseHostFindsOnlyItsOwnStates) {
    Runner& runner = ActiveScene().CreateObject("runner").AddComponent<Runner>();
    auto machine = MakeHostedStateMachine<Legs>(runner);
    // The search starts at the host's actual class, so Sprinter's Run is not considered although
    // Sprinter has been declared.
    EXPECT_EQ(&machine->GetState("Run").GetType(), &Runner::Run::StaticType());
    EXPECT_EQ(machine->GetState<Runner::Run>().host, &runner);
}

TEST_F(HostedStateMachineTest, WithoutAHostNothingIsCollected) {
    // Created by the call that takes no host. Even Legs' own Idle, which has no host member, is
    // not registered then.
    auto machine = MakeStateMachine<Legs>();
    EXPECT_EQ(machine->GetStatesCount(), 0u);
    EXPECT_EQ(machine->GetHost(), nullptr);
}

}  // namespace
}  // namespace Quoriel
