// The executable's own operator new counts each thread's allocations for the developer overlay:
// one thread-local increment, and the game's frames in play allocate nothing. Sanitizer builds
// keep the sanitizer's allocator, and the overlay says it does not count there.

#include <cstddef>
#include <cstdlib>
#include <new>

#include "app/overlay/overlay.h"

#if defined(__SANITIZE_ADDRESS__)
#define FLOSS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOSS_SANITIZED 1
#endif
#endif

#ifndef FLOSS_SANITIZED

namespace {

// Each thread starts at zero and touches its own counter, so counting needs no lock or atomic.
// Deletes never lower it: it is a running total, not the number of live blocks.
thread_local long allocations = 0;

// Answers for the calling thread alone; another thread's allocations don't show here.
long Allocations() {
    return allocations;
}

// Counts once per request, before the first attempt, so retries add nothing and a failed request
// still counts.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    ++allocations;
    // malloc(0) may return null, which the loop below would take for exhausted memory.
    if (size == 0) {
        size = 1;
    }
    for (;;) {
        // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64
        // become 163 / 64 * 64 = 128.
        void* memory =
            alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (memory != nullptr) {
            return memory;
        }
        // Fetched anew on each round, because a handler may free memory, install another handler
        // or remove itself; with none left, the request fails.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            if (nothrow) {
                return nullptr;
            }
            throw std::bad_alloc();
        }
        handler();
    }
}

// malloc already meets this alignment, so the plain forms take its branch.
constexpr std::size_t kDefault = alignof(std::max_align_t);

// Exists for its initialiser's side effect: the comma expression registers the counter during
// static initialisation and yields true.
[[maybe_unused]] const bool installed =
    (Quoriel::Application::Overlay::Overlay::SetAllocationCounter(&Allocations), true);

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size, kDefault, false);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kDefault, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a), true);
}
// free takes blocks from both malloc and aligned_alloc, so the deletes below can ignore size and
// alignment. A new source of memory in Allocate would have to keep that true.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

#endif  // FLOSS_SANITIZED
