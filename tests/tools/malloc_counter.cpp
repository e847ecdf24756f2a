// Preloaded into a run of the program: counts calls of malloc and says how
// many there were on standard error at exit.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
unsigned long g_calls = 0;
using MallocFn = void* (*)(size_t);
MallocFn g_real = nullptr;

__attribute__((destructor)) void report() {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "malloc calls: %lu\n", g_calls);
    if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}
} // namespace

extern "C" void* malloc(size_t size) {
    if (!g_real) g_real = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    ++g_calls;
    return g_real(size);
}
