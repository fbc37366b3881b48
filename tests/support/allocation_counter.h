#pragma once

#include <atomic>

// Every heap allocation of a test binary that links allocation_counter.cpp goes through its
// replacement operator new, which counts it in `allocations` while `counting` is set (from the
// start). Tests read the count around the code that must not allocate.
namespace engine::testing {

extern std::atomic<bool> counting;
extern std::atomic<long> allocations;

// Allocations made while `f` runs.
template <class F>
long AllocationsDuring(F&& f) {
    const long before = allocations.load();
    f();
    return allocations.load() - before;
}

}  // namespace engine::testing
