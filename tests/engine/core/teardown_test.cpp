#include <gtest/gtest.h>

#include <vector>

#include "support/scene_fixture.h"

namespace engine {
namespace {

// Tearing down a large tree is linear in its size: with a search per freed object, the trees
// below take minutes and the test's time limit ends them.
class TeardownTest : public testing::SceneTest {
protected:
    // A tree `depth` levels deep under one root, each object with `fanOut` children (as an alias
    // fan-out in a template builds it).
    SceneObject& Tree(int fanOut, int depth) {
        SceneObject& root = ActiveScene().CreateObject("root");
        std::vector<SceneObject*> level{&root};
        for (int d = 0; d < depth; ++d) {
            std::vector<SceneObject*> next;
            next.reserve(level.size() * static_cast<size_t>(fanOut));
            for (SceneObject* parent : level) {
                for (int i = 0; i < fanOut; ++i) {
                    next.push_back(&ActiveScene().CreateObject("o", &parent->GetTransform()));
                }
            }
            level = std::move(next);
        }
        return root;
    }
};

TEST_F(TeardownTest, FreesAWholeTreeInLinearTime) {
    struct Case {
        const char* name;
        bool deferred;
    };
    for (const Case& c : {Case{"immediate", false}, Case{"deferred", true}}) {
        SCOPED_TRACE(c.name);
        SceneObject& keep = ActiveScene().CreateObject("kept");
        const ObjectId kept = keep.Id();
        SceneObject& root = Tree(8, 6);  // 299593 objects
        const ObjectId rootId = root.Id();
        ASSERT_EQ(ActiveScene().ObjectCount(), 299594u);
        if (c.deferred) {
            Destroy(root);
        } else {
            DestroyImmediate(root);
        }
        ActiveScene().FlushDestroyed();
        EXPECT_FALSE(Object::IsAlive(rootId));
        EXPECT_TRUE(Object::IsAlive(kept));
        EXPECT_EQ(ActiveScene().ObjectCount(), 1u);
        DestroyImmediate(keep);
        ActiveScene().FlushDestroyed();
    }
}

}  // namespace
}  // namespace engine
