/*
 * Checks in what order a callback list runs and removes its callbacks, and what happens when a
 * callback changes the list that is calling it. Callbacks append labels to a shared journal, so
 * comparing the journal shows both who ran and in which order. The parameterised test runs one
 * list twice, with a change made in the middle of the first run, and compares the journal of each
 * run with its own expectation.
 */
#include "appframe/snapshot_callback_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Quoriel {
namespace {

// The fixture empties this before each test; an entry left over from an earlier test would break
// the exact comparisons.
std::vector<std::string> journal;

struct Named {
    std::string label;
    void Note() { journal.push_back(label); }
};

class CallbackListTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Named a{"a"}, b{"b"}, c{"c"};
    // Built from the addresses of a, b and c, so those members are declared first and live as long
    // as the callbacks do.
    SnapshotCallbackList<>::Callback A{&a, &Named::Note}, B{&b, &Named::Note}, C{&c, &Named::Note};
};

TEST_F(CallbackListTest, RunsInOrderAndTwiceWhenAddedTwice) {
    SnapshotCallbackList<> list;
    list += A;
    list += B;
    list += A;
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(CallbackListTest, RemovesTheLastEqualCallback) {
    SnapshotCallbackList<> list;
    list += A;
    list += B;
    list += A;
    // Removing the last A leaves "a", "b"; removing the first would leave "b", "a", which the
    // journal below would show.
    list -= A;
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    list -= C;  // not there: nothing
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(CallbackListTest, EqualityIsTargetAndFunction) {
    // Has the same label as a but another address, so a comparison by content would wrongly remove
    // A and bring the count to 0.
    Named other{"a"};
    SnapshotCallbackList<> list;
    list += A;
    list -= SnapshotCallbackList<>::Callback{&other, &Named::Note};
    EXPECT_EQ(list.Count(), 1u);
    list -= SnapshotCallbackList<>::Callback{&a, &Named::Note};
    EXPECT_TRUE(list.Empty());
}

// A change made from a callback takes effect from the next run, whatever it is.
struct MutationCase {
    const char* name;
    std::function<void(SnapshotCallbackList<>&, const SnapshotCallbackList<>::Callback& b,
                       const SnapshotCallbackList<>::Callback& c)>
        change;
    std::vector<std::string> firstRun;
    std::vector<std::string> secondRun;
};

void PrintTo(const MutationCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackListMutationTest : public CallbackListTest,
                                 public ::testing::WithParamInterface<MutationCase> {};

TEST_P(CallbackListMutationTest, RunsTheListAsItStoodWhenTheRunBegan) {
    SnapshotCallbackList<> list;
    // "x" changes the list once, on the first run; then "b" runs.
    struct Changer {
        SnapshotCallbackList<>* list;
        const MutationCase* mutation;
        const SnapshotCallbackList<>::Callback* b;
        const SnapshotCallbackList<>::Callback* c;
        bool done = false;
        void Run() {
            journal.push_back("x");
            if (!done) {
                // Set before the change is made: in the nested-run case "x" is called again from
                // inside change, and would otherwise start runs without end.
                done = true;
                mutation->change(*list, *b, *c);
            }
        }
    } changer{&list, &GetParam(), &B, &C};
    const SnapshotCallbackList<>::Callback X{&changer, &Changer::Run};
    list += X;
    list += B;

    list.Run();
    EXPECT_EQ(journal, GetParam().firstRun);
    journal.clear();
    list.Run();
    EXPECT_EQ(journal, GetParam().secondRun);
}

INSTANTIATE_TEST_SUITE_P(
    SnapshotCallbackList, CallbackListMutationTest,
    ::testing::Values(
        MutationCase{"AddedDuringRun",
                     [](auto& list, auto&, auto& c) { list += c; },
                     {"x", "b"},
                     {"x", "b", "c"}},
        MutationCase{
            "LaterOneRemoved", [](auto& list, auto& b, auto&) { list -= b; }, {"x", "b"}, {"x"}},
        MutationCase{
            "ClearedDuringRun", [](auto& list, auto&, auto&) { list.Clear(); }, {"x", "b"}, {}},
        // A nested run starts from the list as it stands then, the addition included.
        MutationCase{"NestedRunSeesTheChange",
                     [](auto& list, auto&, auto& c) {
                         list += c;
                         // The outer "x" adds c and starts a run over x, b, c, which logs those
                         // three. The outer run then carries on with its own x, b and logs the
                         // last "b", which gives x, x, b, c, b.
                         list.Run();
                     },
                     {"x", "x", "b", "c", "b"},
                     {"x", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallbackListTest, ACallbackRemovingItselfStillLetsTheRestRun) {
    SnapshotCallbackList<> list;
    struct SelfRemoving {
        SnapshotCallbackList<>* list;
        SnapshotCallbackList<>::Callback self;
        void Run() {
            journal.push_back("self");
            *list -= self;
        }
    } remover{&list, {}};
    // The callback needs the address of remover, so it can be set only once remover exists.
    remover.self = {&remover, &SelfRemoving::Run};
    list += remover.self;
    list += A;
    list.Run();
    // The first run logs "self" and "a"; by the second the list holds A alone, which adds one more
    // "a".
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"self", "a", "a"}));
}

TEST_F(CallbackListTest, PassesArguments) {
    SnapshotCallbackList<const std::string&, const std::string&> list;
    std::string seen;
    list += [&seen](const std::string& screen, const std::string& popup) {
        seen = screen + "/" + popup;
    };
    // The literals become temporary strings that last until Run returns, which is long enough
    // because the callback copies their text into seen.
    list.Run("Menu", "null");
    EXPECT_EQ(seen, "Menu/null");
}

}  // namespace
}  // namespace Quoriel
