/*
 * Checks how pooled elements are made, handed out, returned and replaced, and how single copies
 * are made and cleared by class. The fixture registers the test classes once, then for each test
 * points the resources at a fixture folder, resets both managers and initialises the pools, in
 * that order. Tests then take elements through PoolsManager and compare positions, counts and
 * active flags. Runner also writes its create and dispose calls to a journal shared by the tests,
 * which makes their order visible.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/assets/resources.h"
#include "engine/core/instantiate.h"
#include "framework/entity_hooks.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using Entities::Node;
using Managers::PoolsManager;
using Managers::PrefabsManager;

// Lives outside the fixture because the Runner callbacks, which have no access to a test, append
// to it; SetUp empties it.
std::vector<std::string> journal;

// Poolable test classes: a sound (audio node with start copies), a runner, and two obstacles
// sharing a base class. Blocks are single copies, not pooled.
struct SoundNode : Node, Entities::IPoolable, Entities::IAudioNode {
    FLOSS_OBJECT(SoundNode, Node, "Tests.Pools.SoundNode")
public:
    // Makes the pool hold three waiting copies before any is asked for. Runner does not override
    // this and its pool starts at zero.
    int GetPoolStartElementsCount() const override { return 3; }
};
struct Runner : Node, Entities::IPoolable {
    FLOSS_OBJECT(Runner, Node, "Tests.Pools.Runner")
public:
    // Writes the pool position along with the event, so the journal also shows that the position
    // is already set when the callback runs.
    void OnCreate() override { journal.push_back("create " + std::to_string(GetPoolIndex())); }
    void OnDispose() override { journal.push_back("dispose " + std::to_string(GetPoolIndex())); }
};
// Makes its subclasses poolable but is not registered itself, so it has no pool of its own and
// serves as the class to ask for in the calls that span several pools.
struct Obstacle : Node, Entities::IPoolable {
    FLOSS_OBJECT(Obstacle, Node, "Tests.Pools.Obstacle")
};
struct Crate : Obstacle {
    FLOSS_OBJECT(Crate, Obstacle, "Tests.Pools.Crate")
};
struct Barrel : Obstacle {
    FLOSS_OBJECT(Barrel, Obstacle, "Tests.Pools.Barrel")
};
// Does not implement IPoolable, so no pool is made for it even though it is registered.
struct Block : Node {
    FLOSS_OBJECT(Block, Node, "Tests.Pools.Block")
};
// Derives from Block so that clearing by the base class can be seen to take subclasses too.
struct FinishBlock : Block {
    FLOSS_OBJECT(FinishBlock, Block, "Tests.Pools.FinishBlock")
};

// Deliberately left out of the registration below, to stand for a class that has no template to
// copy.
struct Unknown : Node {
    FLOSS_OBJECT(Unknown, Node, "Tests.Pools.Unknown")
};

class PoolsTest : public engine::testing::SceneTest {
protected:
    // Runs once, before the first SetUp, so the classes are known by the time Initialize builds
    // the pools.
    static void SetUpTestSuite() {
        InstallEntityHooks();
        engine::TypeRegistry::Register<SoundNode>();
        engine::TypeRegistry::Register<Runner>();
        engine::TypeRegistry::Register<Crate>();
        engine::TypeRegistry::Register<Barrel>();
        engine::TypeRegistry::Register<Block>();
        engine::TypeRegistry::Register<FinishBlock>();
    }
    void SetUp() override {
        SceneTest::SetUp();
        journal.clear();
        // The root has to change before Initialize, or the pools would be built from the default
        // resources instead of the test templates.
        engine::Resources::SetRoot(std::filesystem::path(FLOSS_TEST_FIXTURES) / "pools");
        PoolsManager::ResetForTests();
        PrefabsManager::ResetForTests();
        PoolsManager::Initialize();
    }
    void TearDown() override {
        // Both managers let go of their elements before the scene is torn down, and the default
        // root comes back last for the suites that follow.
        PoolsManager::ResetForTests();
        PrefabsManager::ResetForTests();
        SceneTest::TearDown();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    }
};

TEST_F(PoolsTest, PoolsAreMadeForPoolableTemplatesWithTheirStartCopies) {
    ASSERT_EQ(PoolsManager::Pools().size(), 4u);  // sound, crate, barrel, runner; not the blocks
    Pool& sounds = PoolsManager::GetPool<SoundNode>();
    // Capacity counts the positions a pool has, Count the elements now handed out; start copies
    // raise the first and not the second.
    EXPECT_EQ(sounds.Capacity(), 3);
    EXPECT_EQ(sounds.Count(), 0);
    for (Node* element : sounds.GetElements()) {
        EXPECT_FALSE(element->Owner().ActiveSelf());
        EXPECT_FALSE(element->IsCreated());
    }
    EXPECT_EQ(PoolsManager::GetPool<Runner>().Capacity(), 0);
    // Written as try and catch because the message is compared as well; FAIL is reached when
    // nothing is thrown.
    try {
        PoolsManager::GetPool(Block::StaticType());
        FAIL();
    } catch (const KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Pool of type <b>Block</b> is not found.");
    }
    // The lookup wants the exact class: the crate and barrel pools do not answer for their base
    // class.
    EXPECT_THROW(PoolsManager::GetPool<Obstacle>(), KeyNotFoundException);
}

TEST_F(PoolsTest, TheLastDisposedElementIsTheFirstHandedOutAgain) {
    Pool& pool = PoolsManager::GetPool<Runner>();
    Runner& first = PoolsManager::CreateElement<Runner>();
    EXPECT_EQ(pool.Capacity(), 1) << "made on first demand";
    first.Dispose();
    // The addresses are compared, so an equal but newly made copy would not pass.
    EXPECT_EQ(&PoolsManager::CreateElement<Runner>(), &first);
    first.Dispose();

    Runner& a = PoolsManager::CreateElement<Runner>();
    Runner& b = PoolsManager::CreateElement<Runner>();
    Runner& c = PoolsManager::CreateElement<Runner>();
    journal.clear();
    a.Dispose();
    // Handed-out elements fill the front positions. Disposing a at position 0 swaps it with the
    // last one handed out, c at position 2, and lowers Count to 2, so a is next in line.
    EXPECT_EQ(pool.GetElements(), (std::vector<Node*>{&c, &b, &a}));
    EXPECT_EQ(c.GetPoolIndex(), 0);
    EXPECT_EQ(a.GetPoolIndex(), 2);
    // Active elements are listed from the last handed-out position down to 0, hence b before c.
    EXPECT_EQ(pool.GetActiveElements(), (std::vector<Node*>{&b, &c}));
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_EQ(&PoolsManager::CreateElement<Runner>(), &a);
    // The journal says "dispose 2" and not "dispose 0", so the swap has already happened when
    // OnDispose runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose 2", "create 2"}));
}

TEST_F(PoolsTest, CreateAndDisposeAreIdempotentAndPreCreateSeesAnInactiveElement) {
    // The callback runs on the element before it is activated, which is the moment to set it up;
    // its entry therefore comes ahead of "create 0".
    Runner& r = PoolsManager::CreateElement<Runner>([](Runner& runner) {
        journal.push_back(runner.Owner().ActiveSelf() ? "active" : "inactive");
    });
    // The element is already created, so this adds nothing to the journal.
    r.Create(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"inactive", "create 0"}));
    r.Dispose();
    r.Dispose();
    EXPECT_EQ(journal.back(), "dispose 0");
    // Inactive, create and dispose make three entries; a second create or dispose would have added
    // a fourth.
    EXPECT_EQ(journal.size(), 3u);
    // A wrong preCreate class fails before the element is activated, and the pool is unchanged.
    Pool& pool = PoolsManager::GetPool<Runner>();
    EXPECT_THROW(pool.Create<Crate>([](Crate&) {}), Exception);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_FALSE(r.Owner().ActiveSelf());
    // The pool has one position here, so index 5 lies past its end.
    EXPECT_THROW(pool.Element(5), IndexOutOfRangeException);
}

// The pool holds its elements weakly: one destroyed behind its back is skipped and, when its
// position comes up again, replaced by a new copy.
TEST_F(PoolsTest, AnElementDestroyedOutsideThePoolIsSkippedAndReplaced) {
    Pool& pool = PoolsManager::GetPool<Runner>();
    Runner& a = PoolsManager::CreateElement<Runner>();
    Runner& b = PoolsManager::CreateElement<Runner>();
    // Leaves a handed out at position 0 and b waiting at position 1, so both kinds of position
    // lose their element below.
    b.Dispose();
    ActiveScene().DestroyImmediate(b.Owner());  // waiting
    ActiveScene().DestroyImmediate(a.Owner());  // handed out
    EXPECT_EQ(pool.GetElements().size(), 0u);
    EXPECT_EQ(pool.GetActiveElements().size(), 0u);
    // Position 0 still exists, but its element is gone, and asking for it by index throws instead
    // of returning a dead reference.
    EXPECT_THROW(pool.Element(0), Exception);
    // Both calls walk the elements and have to step over the destroyed ones; getting through them
    // is the check.
    pool.Pause();
    pool.Resume();
    Runner& c = PoolsManager::CreateElement<Runner>();
    EXPECT_TRUE(c.IsCreated());
    EXPECT_EQ(c.GetPoolIndex(), 1) << "the waiting position, with a new copy";
    EXPECT_EQ(pool.GetActiveElements(), (std::vector<Node*>{&c}));
    EXPECT_EQ(&pool.Element(1), &c);
    pool.Clear();
    // Clear returns elements to the pool without destroying them, so c can still be asked.
    EXPECT_FALSE(c.IsCreated());
}

TEST_F(PoolsTest, ClearingAPoolSendsAudioNodesBelowBackToTheirPools) {
    Runner& r = PoolsManager::CreateElement<Runner>();
    SoundNode& s = PoolsManager::CreateElement<SoundNode>();
    // From here the sound hangs below the runner, while its own pool still counts it as handed
    // out.
    s.SetParent(&r, false);
    EXPECT_EQ(PoolsManager::GetPool<SoundNode>().Count(), 1);
    PoolsManager::ClearPool<Runner>();
    EXPECT_EQ(PoolsManager::GetPool<SoundNode>().Count(), 0);
    EXPECT_FALSE(s.IsCreated());
    // Had it stayed below the runner, the sound would move and switch on and off with it the next
    // time the runner is used.
    EXPECT_EQ(s.GetTransform().Parent(), nullptr) << "returned elements leave their parent";
    EXPECT_EQ(PoolsManager::GetPool<Runner>().Count(), 0);
}

// A sound under a sound: disposing the outer one disposes the inner one on the way (a nested
// pass over the same list), and every node below the runner goes back all the same.
TEST_F(PoolsTest, DisposingSendsNestedAudioNodesBackToo) {
    Runner& r = PoolsManager::CreateElement<Runner>();
    SoundNode& outer = PoolsManager::CreateElement<SoundNode>();
    SoundNode& inner = PoolsManager::CreateElement<SoundNode>();
    // Three sounds use up exactly the three start copies. This one becomes a child of the runner
    // after outer, so a pass upset by the nested disposal would be likely to miss it.
    SoundNode& beside = PoolsManager::CreateElement<SoundNode>();
    outer.SetParent(&r, false);
    inner.SetParent(&outer, false);
    beside.SetParent(&r, false);
    EXPECT_EQ(PoolsManager::GetPool<SoundNode>().Count(), 3);
    r.Dispose();
    EXPECT_FALSE(outer.IsCreated());
    EXPECT_FALSE(inner.IsCreated());
    EXPECT_FALSE(beside.IsCreated());
    EXPECT_EQ(PoolsManager::GetPool<SoundNode>().Count(), 0);
    EXPECT_EQ(PoolsManager::GetPool<Runner>().Count(), 0);
}

TEST_F(PoolsTest, RandomElementsComeFromEveryPoolOfTheClass) {
    // A fixed seed makes the same draws on every run, so the bounds below do not fail by chance.
    engine::Random::InitState(7);
    EXPECT_EQ(PoolsManager::GetPools<Obstacle>().size(), 2u);
    // The lookup by base class one line earlier has stored its result for later calls.
    EXPECT_TRUE(PoolsManager::IsPoolsCollectionCached<Obstacle>());
    int crates = 0, barrels = 0;
    for (int i = 0; i < 400; ++i) {
        Obstacle& o = PoolsManager::CreateRandomElement<Obstacle>();
        crates += dynamic_cast<Crate*>(&o) != nullptr;
        barrels += dynamic_cast<Barrel*>(&o) != nullptr;
        // Returned at once, so the pools do not grow over the 400 draws.
        o.Dispose();
    }
    EXPECT_EQ(crates + barrels, 400);
    // An even choice between two pools gives about 200 each; 150 leaves room for chance and still
    // catches a choice that leans to one pool.
    EXPECT_GT(crates, 150);
    EXPECT_GT(barrels, 150);
    // The lazy walks see every element of both pools.
    PoolsManager::CreateElement<Crate>();
    PoolsManager::CreateElement<Barrel>();
    int active = 0;
    for (Obstacle* o : PoolsManager::GetPoolsActiveElements<Obstacle>()) {
        active += o->IsCreated();
    }
    EXPECT_EQ(active, 2);
    PoolsManager::ClearPools<Obstacle>();
    EXPECT_EQ(PoolsManager::GetPool<Crate>().Count() + PoolsManager::GetPool<Barrel>().Count(), 0);
}

TEST_F(PoolsTest, SingleCopiesKeepTheTemplateNameAndClearByClass) {
    // Asked for by path here, and by class alone in the two calls below.
    Block& block = PrefabsManager::Instantiate<Block>("Level/block");
    EXPECT_EQ(block.GetName(), "block");
    EXPECT_TRUE(block.IsCreated());
    FinishBlock& finish = PrefabsManager::Instantiate<FinishBlock>();
    // Runner has a pool, yet a copy made this way is tracked with the single copies and not by
    // that pool.
    Runner& runner = PrefabsManager::Instantiate<Runner>();
    EXPECT_EQ(PrefabsManager::Instances().size(), 3u);
    // Takes the Block and the FinishBlock derived from it, so one of the three instances is left.
    PrefabsManager::ClearPrefabs<Block>();
    ASSERT_EQ(PrefabsManager::Instances().size(), 1u);
    EXPECT_EQ(PrefabsManager::Instances()[0].Get(), &runner);
    // The object is marked for destruction but not yet deleted, which is why the reference can
    // still be read.
    EXPECT_TRUE(finish.Owner().IsBeingDestroyed());
    EXPECT_THROW(PrefabsManager::Instantiate<Block>("Level/none"), Exception);
    EXPECT_THROW(PrefabsManager::Instantiate<Unknown>(), IndexOutOfRangeException);
}

}  // namespace
}  // namespace Quoriel
