/*
 * Runs small callback lists and compares what their callbacks wrote to a shared journal with the
 * expected order. The fixture owns three labelled targets with a bound callback for each, and
 * empties the journal before a test starts. The parameterised test changes the list from inside a
 * run, then runs it again, so that the immediate and the later effect of a change are checked
 * separately.
 */
#include "frame/callback_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Quoriel {
namespace {

std::vector<std::string> journal;

struct Named {
    std::string label;
    void Note() { journal.push_back(label); }
};

class CallbackListTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Named a{"a"}, b{"b"}, c{"c"};
    // Members are initialised in declaration order, so a, b and c must stay declared above the
    // callbacks that take their addresses.
    CallbackList<>::Callback A{&a, &Named::Note}, B{&b, &Named::Note}, C{&c, &Named::Note};
};

TEST_F(CallbackListTest, RunsInOrderAndTwiceWhenAddedTwice) {
    CallbackList<> list;
    list += A;
    list += B;
    list += A;
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(CallbackListTest, RemovesTheLastEqualCallback) {
    CallbackList<> list;
    list += A;
    list += B;
    list += A;
    // The list is a, b, a at this point. Taking out the first match would leave b, a; the expected
    // a, b holds only if the last one goes.
    list -= A;
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    list -= C;  // not there: nothing
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(CallbackListTest, EqualityIsTargetAndFunction) {
    // Carries the same label as a, so only the address tells the two targets apart.
    Named other{"a"};
    CallbackList<> list;
    list += A;
    list -= CallbackList<>::Callback{&other, &Named::Note};
    EXPECT_EQ(list.Count(), 1u);
    list -= CallbackList<>::Callback{&a, &Named::Note};
    EXPECT_TRUE(list.Empty());
}

// A change made from a callback takes effect from the next run, whatever it is.
struct MutationCase {
    // Also becomes the test's name suffix, so it must be unique and free of spaces.
    const char* name;
    std::function<void(CallbackList<>&, const CallbackList<>::Callback& b,
                       const CallbackList<>::Callback& c)>
        change;
    std::vector<std::string> firstRun;
    std::vector<std::string> secondRun;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the object's raw bytes.
void PrintTo(const MutationCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackListMutationTest : public CallbackListTest,
                                 public ::testing::WithParamInterface<MutationCase> {};

TEST_P(CallbackListMutationTest, RunsTheListAsItStoodWhenTheRunBegan) {
    CallbackList<> list;
    // "x" changes the list once, on the first run; then "b" runs.
    struct Changer {
        CallbackList<>* list;
        const MutationCase* mutation;
        const CallbackList<>::Callback* b;
        const CallbackList<>::Callback* c;
        bool done = false;
        void Run() {
            journal.push_back("x");
            if (!done) {
                // Set before the change, since the nested-run case comes back into this function
                // from inside it. Set afterwards, the nested "x" would change and run the list
                // again without end.
                done = true;
                mutation->change(*list, *b, *c);
            }
        }
    } changer{&list, &GetParam(), &B, &C};
    const CallbackList<>::Callback X{&changer, &Changer::Run};
    list += X;
    list += B;

    list.Run();
    EXPECT_EQ(journal, GetParam().firstRun);
    journal.clear();
    list.Run();
    EXPECT_EQ(journal, GetParam().secondRun);
}

INSTANTIATE_TEST_SUITE_P(
    CallbackList, CallbackListMutationTest,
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
                         // The outer run began with x, b. The nested run goes through x, b, c, and
                         // the outer one then finishes with its own b, giving x, x, b, c, b.
                         list += c;
                         list.Run();
                     },
                     {"x", "x", "b", "c", "b"},
                     {"x", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallbackListTest, ACallbackRemovingItselfStillLetsTheRestRun) {
    CallbackList<> list;
    struct SelfRemoving {
        CallbackList<>* list;
        CallbackList<>::Callback self;
        void Run() {
            journal.push_back("self");
            *list -= self;
        }
    } remover{&list, {}};
    // The callback needs the address of remover, so it can only be filled in once that object
    // exists.
    remover.self = {&remover, &SelfRemoving::Run};
    list += remover.self;
    list += A;
    list.Run();
    list.Run();
    EXPECT_EQ(journal, (std::vector<std::string>{"self", "a", "a"}));
}

TEST_F(CallbackListTest, PassesArguments) {
    CallbackList<const std::string&, const std::string&> list;
    std::string seen;
    list += [&seen](const std::string& screen, const std::string& popup) {
        seen = screen + "/" + popup;
    };
    // The literals become temporary strings that live until this statement ends, so the callback
    // copies them into seen.
    list.Run("Menu", "null");
    EXPECT_EQ(seen, "Menu/null");
}

}  // namespace
}  // namespace Quoriel
