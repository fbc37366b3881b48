#pragma once

#include <atomic>

// Every heap allocation of a test binary that links allocation_counter.cpp goes through its
// replacement operator new, which counts it in `allocations` while `counting` is set (from the
// start). Tests read the count around the code that must not allocate.
namespace engine::testing {

extern std::atomic<bool> counting;
// Allocations on every thread (a device thread's mixing counts too).
extern std::atomic<long> allocations;
// Allocations on the calling thread only.
long ThreadAllocations();
// Bytes held by what operator new handed out and was not deleted yet, on every thread.
long LiveBytes();
// Prints the call stack of the calling thread's next `count` counted allocations to stderr: a
// tool for finding where a path allocates (frames show as binary(+offset) for addr2line). Off
// unless a test turns it on.
void TraceNextAllocations(int count);

// Allocations the calling thread makes while `f` runs. Threads of libraries underneath (the GL
// driver's workers, say) are not the code under test and are left out.
template <class F>
long AllocationsDuring(F&& f) {
    const long before = ThreadAllocations();
    f();
    return ThreadAllocations() - before;
}

}  // namespace engine::testing
