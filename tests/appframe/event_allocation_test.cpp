// Counts every heap allocation of this test binary, so that dispatch can be shown to make none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "appframe/base_global_state_machine.h"
#include "appframe/event.h"
#include "appframe/events.h"
#include "support/allocation_counter.h"

using engine::testing::allocations;
using engine::testing::counting;

namespace {

using Quoriel::Event;
using Quoriel::IEvent;

using engine::testing::AllocationsDuring;

// A free function has no captures or object to write to, so the free handlers add to this global
// instead of to a Counter.
long total = 0;
void CountFree() {
    ++total;
}
void CountFreeNumber(int value) {
    total += value;
}
void CountFreeText(const std::string& text) {
    total += static_cast<long>(text.size());
}

struct Counter {
    long hits = 0;
    void Hit() { ++hits; }
    void HitWith(int value) { hits += value; }
    void HitWithText(const std::string&) { ++hits; }
};

class DispatchAllocationTest : public testing::TestWithParam<int> {};

// Subscribing may allocate, so it is finished before the counted region starts; only the calls are
// measured.
TEST_P(DispatchAllocationTest, CallAllocatesNothing) {
    const int handlers = GetParam();
    Counter counter;
    const IEvent::Action action = [&counter] { counter.Hit(); };

    Event<> plain;
    Event<int> number;
    Event<const std::string&> text;
    // Every kind of handler: free functions, bound members, owned lambdas, wrapped actions.
    for (int i = 0; i < handlers; ++i) {
        // With 16 handlers each case is taken four times, so every event ends up with all four
        // kinds in its list. With 1 only case 0 is taken, which gives plain and text a free
        // function and number a bound member.
        switch (i % 4) {
            case 0:
                plain += &CountFree;
                number += {&counter, &Counter::HitWith};
                text += &CountFreeText;
                break;
            case 1:
                plain += {&counter, &Counter::Hit};
                number += [&counter](int value) { counter.hits -= value; };
                text += {&counter, &Counter::HitWithText};
                break;
            case 2:
                plain += [&counter] { counter.Hit(); };
                // The action takes no arguments while number passes an int, so it is subscribed
                // through IEvent, whose actions ignore the arguments.
                static_cast<IEvent&>(number).Subscribe(action);
                text += [&counter](const std::string& value) {
                    counter.hits += static_cast<long>(value.size());
                };
                break;
            default:
                static_cast<IEvent&>(plain).Subscribe(action);
                number += &CountFreeNumber;
                static_cast<IEvent&>(text).Subscribe(action);
                break;
        }
    }
    // Built before counting starts, since its own text needs the heap. The calls pass it by
    // reference, so a copy made anywhere on the way would show up as an allocation.
    const std::string message = "a text far too long for the small-string buffer of std::string";

    EXPECT_EQ(AllocationsDuring([&] {
                  for (int call = 0; call < 3; ++call) {
                      plain.Call();
                      number.Call(call);
                      text.Call(message);
                  }
              }),
              0);
}

TEST_P(DispatchAllocationTest, RemovingDuringCallAllocatesNothing) {
    // Removal goes by equality, and a lambda made anew does not equal the subscribed one, so each
    // handler needs a stored copy of itself to remove.
    struct SelfRemoving {
        Event<>* event;
        Event<>::Subscriber self;
    };
    const int handlers = GetParam();
    Event<> event;
    // Sized once and not grown afterwards: the handlers hold pointers to the elements, which a
    // reallocation would leave dangling.
    std::vector<SelfRemoving> removers(static_cast<std::size_t>(handlers));
    for (SelfRemoving& remover : removers) {
        remover.event = &event;
        // Reads self only when it runs, by which time the assignment is complete.
        remover.self = [r = &remover] { *r->event -= r->self; };
        event += remover.self;
    }
    EXPECT_EQ(AllocationsDuring([&] { event.Call(); }), 0);
    // Zero also shows that no handler was skipped: one that did not run would still be subscribed.
    EXPECT_EQ(event.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Event, DispatchAllocationTest, testing::Values(0, 1, 16));

class Ticker : public Quoriel::BaseGlobalStateMachine {
    FLOSS_OBJECT(Ticker, Quoriel::BaseGlobalStateMachine, "Tests.Ticker")

public:
    class Run : public Quoriel::GlobalState {
        FLOSS_OBJECT(Run, Quoriel::GlobalState, "Tests.Ticker.Run")
    };
    static std::span<const Quoriel::StateClass> NestedStates() {
        return Quoriel::StateClasses<Run>();
    }
};

TEST(StateUpdateAllocationTest, TheBusUpdateReachesTheStateWithoutAllocating) {
    auto machine = Quoriel::MakeStateMachine<Ticker>();
    Counter counter;
    Ticker::Run& run = machine->GetState<Ticker::Run>();
    run.update += {&counter, &Counter::Hit};
    run.update += [&counter] { counter.Hit(); };
    // Started before the count, so that whatever Init allocates is left out.
    machine->Init<Ticker::Run>();

    EXPECT_EQ(AllocationsDuring([] {
                  for (int frame = 0; frame < 3; ++frame) {
                      Quoriel::Events::Update.Call();
                  }
              }),
              0);
    // Two handlers over three frames make 6 hits. Without this check, zero allocations could
    // simply mean that the update did not reach the state.
    EXPECT_EQ(counter.hits, 6);
}

TEST(AllocationCounterTest, CountsAllocations) {
    // Guards the counter itself: a test of "none" proves nothing if nothing is ever counted.
    EXPECT_GE(AllocationsDuring([] {
                  int* volatile made = new int(1);  // volatile: the pair cannot be elided
                  delete made;
              }),
              1);
}

}  // namespace
