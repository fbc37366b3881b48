#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGranule + 1;

// A free block holds the link to the next one of its class.
struct FreeBlock {
    FreeBlock* next;
};

std::mutex mutex;
std::array<FreeBlock*, kClasses> freeLists{};
std::atomic<long> fromSystem{0};

void* Allocate(std::size_t size) {
    const std::size_t wanted = size == 0 ? 1 : size;
    if (wanted > kLargest) {
        fromSystem.fetch_add(1, std::memory_order_relaxed);
        return std::malloc(wanted);
    }
    const std::size_t cls = (wanted + kGranule - 1) / kGranule;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (FreeBlock* block = freeLists[cls]) {
            freeLists[cls] = block->next;
            return block;
        }
    }
    fromSystem.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(cls * kGranule);
}

// Every block reaching here came from malloc (this allocator's or, for what Bullet made before
// it was installed, Bullet's default one), so its usable size says which class it can serve.
void Free(void* memory) {
    if (memory == nullptr) {
        return;
    }
    const std::size_t usable = ::malloc_usable_size(memory);
    if (usable < kGranule || usable > kLargest + kGranule - 1) {
        std::free(memory);
        return;
    }
    const std::size_t cls = std::min(usable / kGranule, kClasses - 1);
    auto* block = static_cast<FreeBlock*>(memory);
    const std::lock_guard<std::mutex> lock(mutex);
    block->next = freeLists[cls];
    freeLists[cls] = block;
}

}  // namespace

void UsePooledBulletMemory() {
    btAlignedAllocSetCustom(&Allocate, &Free);
}

long BulletBlocksFromSystem() {
    return fromSystem.load(std::memory_order_relaxed);
}

}  // namespace engine
