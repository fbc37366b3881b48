/*
 * Replaces the global operator new and delete, so that C++ heap use in the binary passes through
 * Allocate and Release. Allocate updates the process-wide and per-thread counts while counting is
 * on, prints a call stack if the thread has asked for traces, and then takes the memory from
 * malloc or aligned_alloc. Live bytes are kept apart from that switch: they are added and
 * subtracted even while counting is off, so the balance holds when the switch changes between a
 * new and its delete.
 */
#include "support/allocation_counter.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace engine::testing {
// Both atomics are initialized at compile time, so they are already valid for allocations made by
// static constructors before main.
std::atomic<bool> counting{true};
std::atomic<long> allocations{0};
namespace {
thread_local long threadAllocations = 0;
std::atomic<long> liveBytes{0};
thread_local int tracesLeft = 0;
// Set while a trace is being written, so that an allocation made underneath it does not start
// another trace and recurse.
thread_local bool tracing = false;

// Writes the call stack of the allocation about to happen to stderr; backtrace_symbols_fd writes
// straight to the descriptor, so the trace itself allocates nothing.
void TraceAllocation(std::size_t size) {
    tracing = true;
    --tracesLeft;
    char header[64];
    // The longest header is 45 characters (14 of text, up to 20 digits, 11 of text), so it fits
    // the buffer and the returned length can be passed to write.
    const int length = std::snprintf(header, sizeof header, "allocation of %zu bytes at:\n", size);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(2, header, static_cast<size_t>(length));
    }
    void* frames[48];
    const int depth = ::backtrace(frames, 48);
    ::backtrace_symbols_fd(frames, depth, 2);
    tracing = false;
}
}  // namespace
long ThreadAllocations() {
    return threadAllocations;
}
long LiveBytes() {
    return liveBytes.load(std::memory_order_relaxed);
}
void TraceNextAllocations(int count) {
    // The first backtrace loads the unwinder, which allocates: do it before tracing starts.
    void* frame[1];
    ::backtrace(frame, 1);
    // The budget is thread-local, so only allocations of the calling thread use it up, and only
    // while counting is on.
    tracesLeft = count;
}
}  // namespace engine::testing

namespace {

// The counts are taken before the memory is requested, so a request that fails is counted too,
// though it adds nothing to the live bytes.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (engine::testing::counting.load(std::memory_order_relaxed)) {
        engine::testing::allocations.fetch_add(1, std::memory_order_relaxed);
        ++engine::testing::threadAllocations;
        if (engine::testing::tracesLeft > 0 && !engine::testing::tracing) {
            engine::testing::TraceAllocation(size);
        }
    }
    // malloc(0) may return null, which would be mistaken for running out of memory below.
    if (size == 0) {
        size = 1;
    }
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 100
    // bytes at alignment 64 become 163 / 64 * 64 = 128.
    void* memory =
        alignment <= alignof(std::max_align_t)
            ? std::malloc(size)
            : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (memory == nullptr) {
        if (!nothrow) {
            throw std::bad_alloc();
        }
        return nullptr;
    }
    // Adds the block's usable size, not the requested one, because Release can ask for the same
    // figure again without being told a size.
    engine::testing::liveBytes.fetch_add(static_cast<long>(::malloc_usable_size(memory)),
                                         std::memory_order_relaxed);
    return memory;
}

void Release(void* memory) {
    if (memory != nullptr) {
        // The size must be read before free, while the block still belongs to the program.
        engine::testing::liveBytes.fetch_sub(static_cast<long>(::malloc_usable_size(memory)),
                                             std::memory_order_relaxed);
    }
    std::free(memory);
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
// The nothrow forms are noexcept, so an exception leaving Allocate would end the process; the flag
// makes it return null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kDefault, true);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size the compiler passes is ignored, since Release gets it from the allocator. The aligned
// forms share Release as well, because free also accepts memory from aligned_alloc.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
