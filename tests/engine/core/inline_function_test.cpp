#include "engine/core/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "support/allocation_counter.h"

namespace engine {
namespace {

using Small = InlineFunction<int(int), 48>;

// A target that fits is held in place: making, copying, moving and calling it allocate nothing.
// One that does not fit lives on the heap and behaves the same.
TEST(InlineFunctionTest, HoldsWhatFitsInPlaceAndTheRestOnTheHeapWithTheSameBehaviour) {
    const std::array<int, 10> fits{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};        // 40 bytes
    const std::array<int, 32> spills{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 128 bytes
    const long inPlace = testing::AllocationsDuring([&] {
        Small f = [fits](int x) { return x + fits[9]; };
        Small copy = f;
        Small moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(f(1), 11);
        EXPECT_EQ(moved(2), 12);
    });
    EXPECT_EQ(inPlace, 0);

    Small f = [spills](int x) { return x + spills[10]; };
    Small copy = f;
    Small moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(f(1), 12);
    EXPECT_EQ(moved(2), 13);
    const long movedAgain = testing::AllocationsDuring([&] { Small again = std::move(moved); });
    EXPECT_EQ(movedAgain, 0) << "moving a target on the heap moves its pointer";
}

TEST(InlineFunctionTest, EmptyWhenMadeFromNothingAndThrowsLikeStdFunctionWhenCalled) {
    int (*none)(int) = nullptr;
    const Small fromNothing[] = {Small(), Small(nullptr), Small(none),
                                 Small(std::function<int(int)>())};
    for (const Small& f : fromNothing) {
        EXPECT_FALSE(f);
        EXPECT_TRUE(f == nullptr);
        EXPECT_THROW(f(1), std::bad_function_call);
    }
    Small f = [](int x) { return x; };
    f = nullptr;
    EXPECT_FALSE(f);
}

// A mutable target keeps its state between calls; a copy has its own; what it owns is released
// once, when the last holder goes.
TEST(InlineFunctionTest, KeepsStateAndReleasesWhatItOwnsOnce) {
    auto owned = std::make_shared<int>(0);
    {
        InlineFunction<int()> counter = [owned, n = 0]() mutable { return ++n; };
        EXPECT_EQ(counter(), 1);
        EXPECT_EQ(counter(), 2);
        InlineFunction<int()> copy = counter;
        EXPECT_EQ(copy(), 3);
        EXPECT_EQ(counter(), 3);
        EXPECT_EQ(owned.use_count(), 3);
        copy = counter;
        EXPECT_EQ(owned.use_count(), 3);
        InlineFunction<int()> nested = InlineFunction<int(), 32>([] { return 7; });
        EXPECT_EQ(nested(), 7);
    }
    EXPECT_EQ(owned.use_count(), 1);

    InlineFunction<void(std::string&)> append = [](std::string& s) { s += "!"; };
    std::string text = "hi";
    append(text);
    EXPECT_EQ(text, "hi!") << "a reference argument reaches the target";
}

}  // namespace
}  // namespace engine
