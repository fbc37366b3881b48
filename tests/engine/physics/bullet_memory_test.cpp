#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// What Bullet lets go of serves the next block of its size without asking the system; large
// blocks and blocks made before the pool was installed pass through it unharmed.
TEST(BulletMemoryTest, FreedBlocksServeTheNextOfTheirSize) {
    void* before = btAlignedAlloc(100, 16);  // Bullet's own allocator
    UsePooledBulletMemory();
    btAlignedFree(before);

    const size_t sizes[] = {1, 24, 100, 500, 1000, 5000};
    std::vector<void*> blocks;
    for (const size_t size : sizes) {
        void* block = btAlignedAlloc(static_cast<int>(size), 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        std::memset(block, 0xab, size);
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        btAlignedFree(block);
    }
    const long fresh = BulletBlocksFromSystem();
    for (int round = 0; round < 3; ++round) {
        blocks.clear();
        for (const size_t size : sizes) {
            if (size <= 1000) {
                void* block = btAlignedAlloc(static_cast<int>(size), 16);
                std::memset(block, 0xcd, size);
                blocks.push_back(block);
            }
        }
        for (void* block : blocks) {
            btAlignedFree(block);
        }
    }
    EXPECT_EQ(BulletBlocksFromSystem(), fresh) << "the small ones came from the free lists";
    void* large = btAlignedAlloc(5000, 16);
    EXPECT_EQ(BulletBlocksFromSystem(), fresh + 1) << "a large one comes from the system";
    btAlignedFree(large);
    btAlignedAllocSetCustom(nullptr, nullptr);  // the other tests run on Bullet's own
}

}  // namespace
}  // namespace engine
