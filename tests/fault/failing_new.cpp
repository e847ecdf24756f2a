#include "tests/fault/failing_new.h"

#include <cstdlib>
#include <new>

namespace fault_test {

namespace {
long g_countdown = -1; // allocations left before the failure; -1: none armed
bool g_failed = false;
} // namespace

void fail_allocation_after(long n) {
    g_failed = false;
    g_countdown = n;
}

bool disarm_allocation_failure() {
    g_countdown = -1;
    return g_failed;
}

} // namespace fault_test

// Allocation and release stay malloc and free, so the sanitizers still see
// every block.
void* operator new(std::size_t size) {
    using namespace fault_test;
    if (g_countdown >= 0 && g_countdown-- == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
