/*
 * Recycles freed blocks through one linked list per size class: PooledFree pushes a block onto its
 * list and PooledAllocate pops the one freed last. Blocks carry no record of their size, so both
 * calls must be given sizes of the same class.
 */
#include "engine/core/pooled_memory.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

// Small blocks 16 bytes apart up to 4 KB; larger ones (a particle system's storage) 4 KB apart
// up to 256 KB, wasting at most 4 KB a block.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kSmallest = 4096;
constexpr std::size_t kLargeGranule = 4096;
constexpr std::size_t kLargest = 256 * 1024;
constexpr std::size_t kSmallClasses = kSmallest / kGranule + 1;
constexpr std::size_t kClasses = kSmallClasses + kLargest / kLargeGranule;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// The link lies in the freed block itself; even the smallest class, 16 bytes, has room for it.
struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kClasses>& FreeLists() {
    static std::array<FreeBlock*, kClasses> lists{};
    return lists;
}

// A count rather than a flag, so that FreshPooledBlocks can nest.
int& FreshDepth() {
    static int depth = 0;
    return depth;
}

// Zero counts as one byte. 20 bytes give class 2 (32 bytes), 4097 give 257 + 2 - 1 = 258 (8192
// bytes), and 256 KB gives 320, the last index.
std::size_t SizeClass(std::size_t size) {
    size = std::max<std::size_t>(size, 1);
    if (size <= kSmallest) {
        return (size + kGranule - 1) / kGranule;
    }
    return kSmallClasses + (size + kLargeGranule - 1) / kLargeGranule - 1;
}

std::size_t ClassBytes(std::size_t cls) {
    return cls < kSmallClasses ? cls * kGranule : (cls - kSmallClasses + 1) * kLargeGranule;
}

}  // namespace

void* PooledAllocate(std::size_t size) {
    if (!kPooled || size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t cls = SizeClass(size);
    FreeBlock*& head = FreeLists()[cls];
    if (FreeBlock* block = head; block != nullptr && FreshDepth() == 0) {
        head = block->next;
        return block;
    }
    // The whole class size, since a later request for any size of this class may get the block.
    return ::operator new(ClassBytes(cls));
}

void PooledFree(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (!kPooled || size > kLargest) {
        ::operator delete(memory);
        return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    FreeBlock*& head = FreeLists()[SizeClass(size)];
    block->next = head;
    head = block;
}

FreshPooledBlocks::FreshPooledBlocks() {
    ++FreshDepth();
}

FreshPooledBlocks::~FreshPooledBlocks() {
    --FreshDepth();
}

}  // namespace engine
