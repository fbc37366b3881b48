#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/pooled_memory.h"
#include "support/allocation_counter.h"

namespace engine {
namespace {

class Thing : public Object {
    FLOSS_OBJECT(Thing, Object, "Tests.Thing")
};

TEST(ObjectTest, WeakReferenceReadsNullOnceTheObjectIsGone) {
    auto* a = new Thing();
    Weak<Thing> weak(a);
    EXPECT_EQ(weak.Get(), a);
    delete a;
    EXPECT_FALSE(weak);
    // The slot is reused by the next object, but the old reference stays null.
    Thing b;
    EXPECT_EQ(b.Id().slot, weak.Id().slot);
    EXPECT_FALSE(weak);
    EXPECT_TRUE(Weak<Thing>(b));
}

// Objects of a few sizes, the largest past what the free lists keep.
template <std::size_t N>
class Sized : public Object {
    FLOSS_OBJECT(Sized, Object, "Tests.Sized")

public:
    std::array<unsigned char, N> bytes{};
};

// Makes two T and destroys them, then counts making two again.
template <class T>
long AllocationsOfTwoAfterTwoWereDestroyed() {
    { const std::array<std::unique_ptr<T>, 2> first{std::make_unique<T>(), std::make_unique<T>()}; }
    const long before = testing::ThreadAllocations();
    const std::array<std::unique_ptr<T>, 2> again{std::make_unique<T>(), std::make_unique<T>()};
    EXPECT_EQ(again[0]->bytes.back(), 0);
    return testing::ThreadAllocations() - before;
}

// What a destroyed object leaves serves the next one of its size, so a tree made again (the next
// level's) takes no fresh memory; objects past the lists' largest size take it every time.
TEST(ObjectTest, ADestroyedObjectsMemoryServesTheNextOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every object takes fresh memory";
#endif
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<8>>(), 0);
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<700>>(), 0);
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<4000>>(), 0);
    // Past 4 KB the classes are 4 KB apart (a particle system's storage).
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<5000>>(), 0);
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<17600>>(), 0);
    EXPECT_EQ(AllocationsOfTwoAfterTwoWereDestroyed<Sized<300000>>(), 2);
}

// A freed block serves a later request of any size in its class, and only those.
TEST(ObjectTest, APooledBlockServesTheSizesOfItsClass) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    struct Case {
        std::size_t freed;
        std::size_t asked;
        bool sameBlock;
    };
    const Case cases[] = {
        {24, 32, true},        {24, 33, false},
        {4096, 4081, true},    {4096, 4097, false},
        {17600, 16385, true},  {17600, 20480, true},
        {17600, 20481, false}, {256 * 1024, 258049, true},
    };
    for (const Case& c : cases) {
        void* first = PooledAllocate(c.freed);
        PooledFree(first, c.freed);
        void* next = PooledAllocate(c.asked);
        EXPECT_EQ(next == first, c.sameBlock) << c.freed << " freed, " << c.asked << " asked";
        PooledFree(next, c.asked);
    }
}

// While fresh blocks are asked for (a template built to stay), a freed block is left for the
// next request made without them.
TEST(ObjectTest, FreshBlocksLeaveTheFreedOnesToLaterRequests) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    void* freed = PooledAllocate(48);
    PooledFree(freed, 48);
    void* kept = nullptr;
    {
        const FreshPooledBlocks fresh;
        kept = PooledAllocate(48);
    }
    EXPECT_NE(kept, freed);
    void* next = PooledAllocate(48);
    EXPECT_EQ(next, freed);
    PooledFree(next, 48);
    PooledFree(kept, 48);
}

// An interface outside the base chain, known from the type alone.
class IMarked {
public:
    virtual ~IMarked() = default;
};
class Marked : public Thing, public IMarked {
    FLOSS_OBJECT(Marked, Thing, "Tests.Marked")
};
class MarkedBelow : public Marked {
    FLOSS_OBJECT(MarkedBelow, Marked, "Tests.MarkedBelow")
};

TEST(ObjectTest, TypeTellsTheInterfacesItsClassImplements) {
    EXPECT_TRUE(Marked::StaticType().Implements<IMarked>());
    EXPECT_TRUE(MarkedBelow::StaticType().Implements<IMarked>());
    EXPECT_TRUE(MarkedBelow::StaticType().Implements<Thing>());
    EXPECT_FALSE(Thing::StaticType().Implements<IMarked>());
    EXPECT_FALSE(Type("Bare", "Tests.Bare", nullptr, nullptr).Implements<IMarked>());
}

TEST(ObjectTest, TypeKnowsItsNamesAndBaseChain) {
    const Type& t = Thing::StaticType();
    EXPECT_EQ(t.SimpleName(), "Thing");
    EXPECT_EQ(t.FullName(), "Tests.Thing");
    EXPECT_TRUE(t.IsDerivedFrom(Object::StaticType()));
    EXPECT_FALSE(Object::StaticType().IsDerivedFrom(t));
    std::unique_ptr<Object> made(t.Create());
    EXPECT_EQ(&made->GetType(), &t);
}

}  // namespace
}  // namespace engine
