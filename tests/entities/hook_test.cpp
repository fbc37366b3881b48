// Callback slots: calls allocate nothing, and a callback that changes its own slot changes the
// next call, not the one running.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entities/hook.h"
#include "support/allocation_counter.h"

namespace Quoriel {
namespace {

using engine::testing::AllocationsDuring;

// Four callbacks on each of two slots, one returning nothing and one returning an int, are called
// a hundred times inside an allocation count.
TEST(Hook, ACallAllocatesNothing) {
    // Too big for std::function's inline buffer: a copy of these callables would allocate.
    const std::array<double, 8> pad{1, 2, 3};
    double sum = 0.0;
    Hook<void(int)> slot;
    Hook<int(int)> answer;
    for (int i = 0; i < 4; ++i) {
        slot.Add([&sum, pad](int v) { sum += pad[0] * v; });
        answer.Add([pad, i](int v) { return v + i + static_cast<int>(pad[1]); });
    }
    std::optional<int> last;
    // The Add calls above stay outside the counted lambda, so the copies they make do not spoil
    // the zero expected below.
    const long allocations = AllocationsDuring([&] {
        for (int frame = 0; frame < 100; ++frame) {
            slot.Call(frame);
            last = answer.Call(frame);
        }
    });
    EXPECT_EQ(allocations, 0);
    // The frames 0 to 99 add up to 4950, each of the four callbacks adds that times pad[0], which
    // is 1, and the total is exact in a double.
    EXPECT_EQ(sum, 4 * 4950.0);
    // The last callback was added with i = 3 and pad[1] is 2, so frame 99 gives 104; the earlier
    // ones give 101 to 103 and would show up as a mismatch.
    EXPECT_EQ(last, 99 + 3 + 2) << "the last callback's result counts";
}

TEST(Hook, ACallbackChangingTheSlotChangesTheNextCall) {
    using Slot = Hook<void()>;
    // One way to change a slot from inside its own callback, with the names expected from the call
    // that makes the change and from the one after it.
    struct Case {
        const char* change;
        std::function<void(Slot&, std::vector<std::string>&)> apply;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const Case cases[] = {
        {"add",
         [](Slot& slot, std::vector<std::string>& calls) {
             slot.Add([&calls] { calls.push_back("added"); });
         },
         {"changer", "after"},
         {"changer", "after", "added"}},
        {"replace",
         [](Slot& slot, std::vector<std::string>& calls) {
             slot.Replace([&calls] { calls.push_back("replacement"); });
         },
         {"changer", "after"},
         {"replacement"}},
        {"clear",
         [](Slot& slot, std::vector<std::string>&) { slot.Clear(); },
         {"changer", "after"},
         {}},
    };
    for (const Case& c : cases) {
        Slot slot;
        std::vector<std::string> calls;
        // Limits the change to one, made during the first call, so the second call shows the
        // outcome of that change alone.
        bool changed = false;
        // The changer's own callable is destroyed by a replace or a clear while it runs.
        const std::string name = "changer";
        // The name is captured by value, so the callable owns a string that goes away with it.
        slot.Add([&, name] {
            calls.push_back(name);
            if (!changed) {
                changed = true;
                c.apply(slot, calls);
            }
        });
        // Runs behind the changer: its entry in the first call proves that a pass under way still
        // reaches a callback that replace or clear has already dropped.
        slot.Add([&calls] { calls.push_back("after"); });
        slot.Call();
        EXPECT_EQ(calls, c.first) << c.change;
        calls.clear();
        slot.Call();
        EXPECT_EQ(calls, c.second) << c.change;
    }
}

TEST(Hook, AnEmptySlotReportsNoResult) {
    Hook<int()> slot;
    EXPECT_FALSE(slot);
    // The result is an optional, so a slot without callbacks can be told apart from a callback
    // that returns zero.
    EXPECT_EQ(slot.Call(), std::nullopt);
    slot.Replace([] { return 1; });
    slot.Replace([] { return 2; });
    // Replace drops the earlier callback rather than adding beside it: two replaces leave one
    // callback, the one returning 2.
    EXPECT_EQ(slot.Count(), 1u);
    EXPECT_EQ(slot.Call(), 2);
    slot.Clear();
    EXPECT_TRUE(slot.Empty());
    EXPECT_EQ(slot.Call(), std::nullopt);
}

}  // namespace
}  // namespace Quoriel
