#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

// Blocks by size class, 16 bytes apart up to 4 KB and 4 KB apart up to 256 KB: a freed block
// serves the next request of its class instead of going back to the heap, so what a destroyed
// object tree leaves (the objects, their component and child lists, a particle system's storage)
// serves the next tree of the same shape. Larger blocks come from the heap. Main thread only, as
// the object table is. Under the address sanitizer every block comes from the heap, so a use after
// free is caught.
void* PooledAllocate(std::size_t size);
void PooledFree(void* memory, std::size_t size) noexcept;

// While one lives, pooled requests take fresh blocks rather than freed ones: for objects that
// stay (a template built while the game plays, on its level's first play), so that the blocks a
// destroyed tree left still serve the next tree of its shape instead of going to what stays.
class FreshPooledBlocks {
public:
    FreshPooledBlocks();
    ~FreshPooledBlocks();
    FreshPooledBlocks(const FreshPooledBlocks&) = delete;
    FreshPooledBlocks& operator=(const FreshPooledBlocks&) = delete;
};

// A standard allocator over the pooled blocks.
template <class T>
struct PooledAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types take the heap");

    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}

    T* allocate(std::size_t count) { return static_cast<T*>(PooledAllocate(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept {
        PooledFree(memory, count * sizeof(T));
    }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const {
        return true;
    }
};

template <class T>
using PooledVector = std::vector<T, PooledAllocator<T>>;

}  // namespace engine
