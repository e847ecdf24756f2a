// Preloaded into a run of the program: counts calls of malloc and says how
// many there were on standard error at exit, and also whenever SIGUSR1
// comes when MALLOC_COUNTER_SIGUSR1 is set (a benchmark reads a running
// process's count twice and compares).
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
// Lock-free, so the signal handler may read it.
std::atomic<unsigned long> g_calls{0};
using MallocFn = void* (*)(size_t);
MallocFn g_real = nullptr;

// Async-signal-safe: no stdio, no allocation.
void write_count(const char* label) {
    char digits[24];
    int n = 0;
    unsigned long v = g_calls.load(std::memory_order_relaxed);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < static_cast<int>(sizeof digits));
    char line[96];
    int len = 0;
    for (const char* p = label; *p && len < 60; ++p) line[len++] = *p;
    while (n) line[len++] = digits[--n];
    line[len++] = '\n';
    (void)!write(2, line, static_cast<size_t>(len));
}

void on_usr1(int) { write_count("malloc calls now: "); }

__attribute__((constructor)) void start() {
    if (!std::getenv("MALLOC_COUNTER_SIGUSR1")) return;
    struct sigaction sa {};
    sa.sa_handler = on_usr1;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

__attribute__((destructor)) void report() { write_count("malloc calls: "); }
} // namespace

extern "C" void* malloc(size_t size) {
    if (!g_real) g_real = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    g_calls.fetch_add(1, std::memory_order_relaxed);
    return g_real(size);
}
