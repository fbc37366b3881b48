#include "appframe/event.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "appframe/connection.h"
#include "appframe/exception.h"
#include "appframe/item_data.h"

namespace {

using Quoriel::Delegate;
using Quoriel::Event;
using Quoriel::EventHandle;
using Quoriel::IEvent;

// Handlers named by letters over one event; each records its letter when it runs and, on its
// first run only, performs its scripted operations: "-X" removes X, "+X" adds X, "!!" calls the
// event again.
class Script {
public:
    explicit Script(std::map<char, std::string> operations) : operations_(std::move(operations)) {}

    Event<>::Subscriber Handler(char letter) {
        return handlers_.try_emplace(letter, [this, letter] { Run(letter); }).first->second;
    }

    void Subscribe(const std::string& letters) {
        for (const char letter : letters) {
            event += Handler(letter);
        }
    }

    std::string CallAndLog() {
        log.clear();
        event.Call();
        return log;
    }

    Event<> event;
    std::string log;

private:
    void Run(char letter) {
        log += letter;
        if (!ran_.insert(letter).second) {
            return;
        }
        const auto found = operations_.find(letter);
        if (found == operations_.end()) {
            return;
        }
        const std::string& ops = found->second;
        for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
            switch (ops[i]) {
                case '-':
                    event -= Handler(ops[i + 1]);
                    break;
                case '+':
                    event += Handler(ops[i + 1]);
                    break;
                case '!':
                    event.Call();
                    break;
            }
        }
    }

    std::map<char, std::string> operations_;
    std::map<char, Event<>::Subscriber> handlers_;
    std::set<char> ran_;
};

struct DispatchCase {
    const char* name;
    const char* subscribed;
    std::map<char, std::string> operations;
    const char* firstCall;
    const char* secondCall;
};

void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.name;
}

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, RunsHandlersAsTheCursorDictates) {
    const DispatchCase& c = GetParam();
    Script script(c.operations);
    script.Subscribe(c.subscribed);
    EXPECT_EQ(script.CallAndLog(), c.firstCall);
    EXPECT_EQ(script.CallAndLog(), c.secondCall);
}

INSTANTIATE_TEST_SUITE_P(
    Event, DispatchTest,
    testing::Values(DispatchCase{"NoHandlers", "", {}, "", ""},
                    DispatchCase{"SubscriptionOrder", "ABC", {}, "ABC", "ABC"},
                    // The same handler twice runs twice; removing it once leaves one copy.
                    DispatchCase{"TwiceSubscribedRunsTwice", "AAB", {{'B', "-A"}}, "AAB", "AB"},
                    DispatchCase{"FirstRemovesItself", "ABC", {{'A', "-A"}}, "ABC", "BC"},
                    DispatchCase{"MiddleRemovesItself", "ABC", {{'B', "-B"}}, "ABC", "AC"},
                    DispatchCase{"LastRemovesOneThatRan", "ABC", {{'C', "-A"}}, "ABC", "BC"},
                    DispatchCase{"RemovesOneThatRan", "ABC", {{'B', "-A"}}, "ABC", "BC"},
                    DispatchCase{"RemovesOneNotYetRun", "ABC", {{'A', "-C"}}, "AB", "AB"},
                    DispatchCase{"RemovesAllOthers", "ABC", {{'A', "-B-C"}}, "A", "A"},
                    DispatchCase{"RemovesItselfAndANext", "ABC", {{'A', "-A-B"}}, "AC", "C"},
                    DispatchCase{"RemovesOneNotSubscribed", "ABC", {{'A', "-D"}}, "ABC", "ABC"},
                    DispatchCase{"AddedRunsNextTime", "AB", {{'A', "+D"}}, "AB", "ABD"},
                    DispatchCase{"AddedByLastRunsNextTime", "AB", {{'B', "+D"}}, "AB", "ABD"},
                    // D was never part of the first call: taking it out again must not cut C off.
                    DispatchCase{"AddedAndRemovedAgain", "ABC", {{'A', "+D-D"}}, "ABC", "ABC"},
                    DispatchCase{"AddedThenEarlierRemoved", "ABC", {{'B', "+D-A"}}, "ABC", "BCD"},
                    // The nested call runs the whole list; the outer one stops after the caller.
                    DispatchCase{"FirstCallsAgain", "AB", {{'A', "!!"}}, "AAB", "AB"},
                    DispatchCase{"MiddleCallsAgain", "ABC", {{'B', "!!"}}, "ABABC", "ABC"},
                    DispatchCase{
                        "RemovesItselfThenCallsAgain", "ABC", {{'A', "-A!!"}}, "ABC", "BC"},
                    // Six handlers: the walk runs several to a turn, and a change may land
                    // anywhere in one.
                    DispatchCase{"SixHandlers", "ABCDEF", {}, "ABCDEF", "ABCDEF"},
                    DispatchCase{"FourthRemovesFifth", "ABCDEF", {{'D', "-E"}}, "ABCDF", "ABCDF"},
                    DispatchCase{"FifthCutsItAndB", "ABCDEF", {{'E', "-E-B"}}, "ABCDEF", "ACDF"},
                    DispatchCase{"FirstRemovesSixth", "ABCDEF", {{'A', "-F"}}, "ABCDE", "ABCDE"},
                    DispatchCase{"FourthCalls", "ABCDEF", {{'D', "!!"}}, "ABCDABCDEF", "ABCDEF"},
                    DispatchCase{"FifthCutsAFB", "ABCDEF", {{'E', "-A-F-B!!"}}, "ABCDECDE", "CDE"},
                    DispatchCase{"LastAddsTwo", "ABCDEF", {{'F', "+G+H"}}, "ABCDEF", "ABCDEFGH"}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

TEST(EventTest, NestedCallLeavesTheCursorAtTheEnd) {
    struct Nesting {
        Event<> event;
        bool nested = false;
        int pointerAfter = -1;
        int countAfter = -1;
    } state;
    state.event += [s = &state] {
        if (s->nested) {
            return;
        }
        s->nested = true;
        s->event.Call();
        s->pointerAfter = s->event.InvokePointer();
        s->countAfter = s->event.InvokeCount();
    };
    state.event += [] {};
    state.event += [] {};
    state.event.Call();
    EXPECT_EQ(state.countAfter, 3);
    EXPECT_EQ(state.pointerAfter, 3);
}

// A handler that grows the list moves the storage it was called from; it must still see its own
// captures afterwards (the sanitizer build turns a miss into a failure).
TEST(EventTest, HandlerThatGrowsTheListKeepsItsCaptures) {
    struct Growing {
        Event<int> event;
        int sum = 0;
    } state;
    const auto grow = [s = &state, weight = 3] {
        for (int i = 0; i < 64; ++i) {
            s->event += [](int) {};
        }
        s->sum += weight;
    };
    state.event += [s = &state, weight = 2](int) {
        for (int i = 0; i < 64; ++i) {
            s->event += [](int) {};
        }
        s->sum += weight;
    };
    // Two handlers fill the list's first storage exactly, so the first growth moves it.
    static_cast<IEvent&>(state.event).Subscribe(IEvent::Action(grow));
    state.event.Call(0);
    EXPECT_EQ(state.sum, 5);
}

TEST(EventTest, RemovalBetweenCallsUsesEquality) {
    struct Counter {
        int hits = 0;
        void Hit() { ++hits; }
    };
    Counter a;
    Counter b;
    Event<> event;
    event += {&a, &Counter::Hit};
    event += {&b, &Counter::Hit};
    // A handler made anew from the same object and function is equal to the subscribed one.
    event -= {&a, &Counter::Hit};
    event.Call();
    EXPECT_EQ(a.hits, 0);
    EXPECT_EQ(b.hits, 1);
    ASSERT_EQ(event.Count(), 1u);
}

TEST(EventTest, AnExceptionLeavesTheCallAtOnce) {
    Event<int> event;
    std::vector<int> seen;
    bool thrown = false;
    event += [&](int value) {
        seen.push_back(value);
        if (!thrown) {
            thrown = true;
            throw Quoriel::Exception("boom");
        }
    };
    event += [&](int value) { seen.push_back(value * 10); };
    EXPECT_THROW(event.Call(1), Quoriel::Exception);
    EXPECT_EQ(seen, std::vector<int>{1});
    event.Call(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 20}));
}

// A nested call left by an exception still moves the cursor of the call it is nested in: the
// outer call goes on from where the nested one stopped, as after a nested call that returns.
TEST(EventTest, ANestedCallLeftByAnExceptionMovesTheOuterCursor) {
    struct Nesting {
        Event<> event;
        std::string log;
        bool nested = false;
        bool thrown = false;
    } state;
    state.event += [s = &state] {
        s->log += 'A';
        if (s->nested) {
            return;
        }
        s->nested = true;
        try {
            s->event.Call();
        } catch (const Quoriel::Exception&) {
            s->log += '!';
        }
    };
    state.event += [s = &state] {
        s->log += 'B';
        if (!s->thrown) {
            s->thrown = true;
            throw Quoriel::Exception("boom");
        }
    };
    state.event += [s = &state] { s->log += 'C'; };
    state.event.Call();
    EXPECT_EQ(state.log, "AAB!C");
    EXPECT_EQ(state.event.InvokePointer(), 3);
    state.log.clear();
    state.event.Call();
    EXPECT_EQ(state.log, "ABC");
}

class RecordingEvent : public Event<int> {
public:
    void SaveLogs(int value) override { log.push_back("save " + std::to_string(value)); }
    void PrintLogs(int value) override { log.push_back("print " + std::to_string(value)); }
    void DoubleSubscriptionCheck(const Subscriber& handler) override {
        log.push_back("check");
        checked.push_back(handler);
    }
    std::vector<std::string> log;
    std::vector<Subscriber> checked;
};

TEST(EventTest, HooksRunBeforeHandlersAndOnEveryAdd) {
    RecordingEvent event;
    event.Call(3);
    EXPECT_EQ(event.log, (std::vector<std::string>{"save 3", "print 3"}));

    event.log.clear();
    const Event<int>::Subscriber handler = [&event](int value) {
        event.log.push_back("handler " + std::to_string(value));
    };
    event += handler;
    event += handler;
    event.Call(4);
    EXPECT_EQ(event.log, (std::vector<std::string>{"check", "check", "save 4", "print 4",
                                                   "handler 4", "handler 4"}));
    ASSERT_EQ(event.checked.size(), 2u);
    EXPECT_TRUE(event.checked[0] == handler);
}

TEST(EventTest, ArgumentsReachEveryHandler) {
    struct Sum {
        int total = 0;
        void Add(int a, int b) { total += a * b; }
    };
    Sum sum;
    Event<int, int> event;
    event += {&sum, &Sum::Add};
    event += {&sum, &Sum::Add};
    event.Call(3, 4);
    EXPECT_EQ(sum.total, 24);

    // Reference parameters reach the handlers without a copy.
    Event<const std::string&> text;
    const std::string* seen = nullptr;
    text += [&seen](const std::string& value) { seen = &value; };
    const std::string message = "a message long enough to live on the heap";
    text.Call(message);
    EXPECT_EQ(seen, &message);
}

// A scoped connection removes exactly its own handler when it goes, whatever else the event
// holds; moving hands the removal on, and removing twice removes nothing more.
TEST(EventTest, AConnectionRemovesItsHandlerWhenItGoes) {
    Event<int> e;
    std::vector<std::string> ran;
    const Event<int>::Subscriber bare = [&ran](int) { ran.push_back("bare"); };
    const Event<int>::Subscriber scoped = [&ran](int) { ran.push_back("scoped"); };
    e += bare;
    Quoriel::Connection outer;
    {
        Quoriel::Connection inner = e.Connect(scoped);
        e += scoped;  // the same handler added bare as well: one copy stays
        e.Call(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"bare", "scoped", "scoped"}));
        outer = std::move(inner);
        EXPECT_FALSE(inner.IsConnected());
    }
    ran.clear();
    e.Call(2);
    EXPECT_EQ(ran.size(), 3u) << "the moved-from connection removed nothing";
    outer.Disconnect();
    outer.Disconnect();
    ran.clear();
    e.Call(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"bare", "scoped"}));
    e -= scoped;

    // A handler that drops its own connection while the call runs skips nobody.
    Quoriel::Connection self;
    struct Dropper {
        Quoriel::Connection* connection;
        std::vector<std::string>* ran;
        void Run(int) {
            ran->push_back("dropper");
            connection->Disconnect();
        }
    } dropper{&self, &ran};
    self = e.Connect({&dropper, &Dropper::Run});
    e += scoped;
    ran.clear();
    e.Call(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"bare", "dropper", "scoped"}));
    EXPECT_EQ(e.Count(), 2u);
}

// A manager's connections end together on Clear, and a cleared holder can be filled again. A
// holder that goes without Clear leaves its handlers subscribed: static holders go at exit, when
// the events they point into may already be gone.
TEST(EventTest, StaticConnectionsEndOnClearAndOutliveTheirHolder) {
    Event<> first;
    Event<int> second;
    int runs = 0;
    const Event<>::Subscriber count = [&runs] { ++runs; };
    const Event<>::Subscriber other = [] {};
    first += other;
    {
        Quoriel::StaticConnections connections;
        connections += first.Connect(count);
        connections += first.Connect(count);
        connections += second.Connect([&runs](int) { ++runs; });
        first.Call();
        second.Call(0);
        EXPECT_EQ(runs, 3);
        connections.Clear();
        EXPECT_EQ(connections.Count(), 0u);
        EXPECT_EQ(first.Count(), 1u) << "only the handler added without a connection stays";
        EXPECT_EQ(second.Count(), 0u);
        first.Call();
        second.Call(0);
        EXPECT_EQ(runs, 3);

        connections += first.Connect(count);
    }
    first.Call();
    EXPECT_EQ(runs, 4) << "the holder went without Clear: its handler stays";
    EXPECT_EQ(first.Count(), 2u);
}

// Free functions and members for the identity table.
int freeHits = 0;
void FreeA() {
    ++freeHits;
}
void FreeB() {
    ++freeHits;
}

struct Base {
    virtual ~Base() = default;
    void Plain() {}
    void Other() {}
    void Constant() const {}
    virtual void Virtual() {}
    int padding = 0;
};
struct Second {
    int more = 0;
};
struct Derived : Second, Base {};

struct IdentityCase {
    const char* name;
    Delegate<> a;
    Delegate<> b;
    bool equal;
};

Base baseOne;
Base baseTwo;
Derived derived;
const auto ownedLambda = Delegate<>([] {});
Delegate<> MakeLambda() {
    return [] {};
}

void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class IdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityTest, EqualityFollowsTargetAndFunction) {
    const IdentityCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    // Removal uses the same equality.
    Event<> event;
    event += c.a;
    event -= c.b;
    EXPECT_EQ(event.Count() == 0u, c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Event, IdentityTest,
    testing::Values(
        IdentityCase{"SameFreeFunction", &FreeA, &FreeA, true},
        IdentityCase{"OtherFreeFunction", &FreeA, &FreeB, false},
        IdentityCase{
            "SameObjectAndMethod", {&baseOne, &Base::Plain}, {&baseOne, &Base::Plain}, true},
        IdentityCase{"OtherObject", {&baseOne, &Base::Plain}, {&baseTwo, &Base::Plain}, false},
        IdentityCase{"OtherMethod", {&baseOne, &Base::Plain}, {&baseOne, &Base::Other}, false},
        IdentityCase{"ConstMethod", {&baseOne, &Base::Constant}, {&baseOne, &Base::Constant}, true},
        IdentityCase{"VirtualMethod", {&baseOne, &Base::Virtual}, {&baseOne, &Base::Virtual}, true},
        // The same object seen through a derived and a base pointer (different addresses).
        IdentityCase{"DerivedAndBasePointer",
                     {&derived, &Base::Plain},
                     {static_cast<Base*>(&derived), &Base::Plain},
                     true},
        IdentityCase{"CopiesOfALambda", ownedLambda, ownedLambda, true},
        IdentityCase{"SameLambdaMadeTwice", MakeLambda(), MakeLambda(), false},
        IdentityCase{"FreeFunctionAndLambda", &FreeA, Delegate<>([] { FreeA(); }), false}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

TEST(EventTest, EmptyDelegateDoesNothing) {
    const Delegate<int> empty;
    EXPECT_FALSE(empty);
    empty(1);
    void (*none)() = nullptr;
    EXPECT_FALSE(Delegate<>(none));
    EXPECT_TRUE(Delegate<>(&FreeA));
}

// The kind-agnostic interface, as code that knows an event only as IEvent uses it.

TEST(EventInterfaceTest, ActionIgnoresArgumentsAndItsHandleRemovesIt) {
    Event<int> numbers;
    Event<> plain;
    IEvent& typed = numbers;
    IEvent& untyped = plain;
    int runs = 0;
    const IEvent::Action action = [&runs] { ++runs; };

    const EventHandle typedHandle = typed.Subscribe(action);
    const EventHandle untypedHandle = untyped.Subscribe(action);
    numbers.Call(7);
    plain.Call();
    EXPECT_EQ(runs, 2);

    // A handle of another kind removes nothing.
    typed.Unsubscribe(untypedHandle);
    untyped.Unsubscribe(typedHandle);
    EXPECT_EQ(numbers.Count(), 1u);
    EXPECT_EQ(plain.Count(), 1u);

    typed.Unsubscribe(typedHandle);
    untyped.Unsubscribe(untypedHandle);
    EXPECT_EQ(numbers.Count(), 0u);
    EXPECT_EQ(plain.Count(), 0u);
}

TEST(EventInterfaceTest, HandleOfAnAddedHandlerRemovesIt) {
    Event<bool> event;
    const Event<bool>::Subscriber handler = [](bool) {};
    event += handler;
    static_cast<IEvent&>(event).Unsubscribe(handler);
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventInterfaceTest, ArgumentsActionOnAnArgumentlessEventIsAnError) {
    Event<> event;
    IEvent& untyped = event;
    try {
        untyped.Subscribe(IEvent::ArgumentsAction([](std::span<const std::any>) {}));
        FAIL() << "expected an error";
    } catch (const Quoriel::Exception& error) {
        EXPECT_STREQ(error.what(), "This should not be called!");
    }
    EXPECT_EQ(event.Count(), 0u);
}

// Records what an arguments action received.
struct Received {
    std::vector<std::any> values;
    IEvent::ArgumentsAction Action() {
        return [this](std::span<const std::any> arguments) {
            values.assign(arguments.begin(), arguments.end());
        };
    }
};

TEST(EventInterfaceTest, ArgumentsActionReceivesTheArgumentsInOrder) {
    Received one;
    Event<int> single;
    static_cast<IEvent&>(single).Subscribe(one.Action());
    single.Call(5);
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(one.values[0]), 5);

    Received two;
    Event<int, int> pair;
    const EventHandle handle = static_cast<IEvent&>(pair).Subscribe(two.Action());
    pair.Call(1, 2);
    ASSERT_EQ(two.values.size(), 2u);
    EXPECT_EQ(std::any_cast<int>(two.values[0]), 1);
    EXPECT_EQ(std::any_cast<int>(two.values[1]), 2);
    static_cast<IEvent&>(pair).Unsubscribe(handle);
    EXPECT_EQ(pair.Count(), 0u);

    // Reference arguments are packed as values of their type.
    Received three;
    Event<const std::string&, const Quoriel::ItemData&, float> triple;
    static_cast<IEvent&>(triple).Subscribe(three.Action());
    triple.Call("name", Quoriel::ItemData{"group", "item", 3}, 0.5f);
    ASSERT_EQ(three.values.size(), 3u);
    EXPECT_EQ(std::any_cast<std::string>(three.values[0]), "name");
    EXPECT_EQ(std::any_cast<Quoriel::ItemData>(three.values[1]),
              (Quoriel::ItemData{"group", "item", 3}));
    EXPECT_EQ(std::any_cast<float>(three.values[2]), 0.5f);
}

}  // namespace
