#pragma once

// Heap allocations made by this process so far (the test binary replaces operator new).
long AllocationCount();

template <class F>
long AllocationsDuring(F&& f) {
    const long before = AllocationCount();
    f();
    return AllocationCount() - before;
}
