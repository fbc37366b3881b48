#include "support/allocation_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace engine::testing {
std::atomic<bool> counting{true};
std::atomic<long> allocations{0};
namespace {
thread_local long threadAllocations = 0;
}
long ThreadAllocations() {
    return threadAllocations;
}
}  // namespace engine::testing

namespace {

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (engine::testing::counting.load(std::memory_order_relaxed)) {
        engine::testing::allocations.fetch_add(1, std::memory_order_relaxed);
        ++engine::testing::threadAllocations;
    }
    if (size == 0) {
        size = 1;
    }
    void* memory =
        alignment <= alignof(std::max_align_t)
            ? std::malloc(size)
            : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (memory == nullptr && !nothrow) {
        throw std::bad_alloc();
    }
    return memory;
}

constexpr std::size_t kDefault = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size, kDefault, false);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kDefault, false);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
