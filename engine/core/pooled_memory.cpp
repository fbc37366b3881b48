#include "engine/core/pooled_memory.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 4096;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kLargest / kGranule + 1>& FreeLists() {
    static std::array<FreeBlock*, kLargest / kGranule + 1> lists{};
    return lists;
}

std::size_t SizeClass(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule;
}

}  // namespace

void* PooledAllocate(std::size_t size) {
    if (!kPooled || size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t cls = SizeClass(size);
    FreeBlock*& head = FreeLists()[cls];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    return ::operator new(cls* kGranule);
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

}  // namespace engine
