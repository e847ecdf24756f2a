// The global operator new of the benchmark program, counting while asked to.
// Kept in a file of its own so that no caller sees it inlined.
#include <cstdlib>
#include <new>

#include "bench/alloc_count.h"

bool countingAllocations = false;
long allocationCount = 0;

void* operator new(std::size_t n) {
    if (countingAllocations) ++allocationCount;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t n) { return operator new(n); }

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (countingAllocations) ++allocationCount;
    return std::malloc(n ? n : 1);
}

void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
