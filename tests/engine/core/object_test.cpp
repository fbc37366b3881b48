#include "engine/core/object.h"

#include <gtest/gtest.h>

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
