// Preloaded into a run of the saver: the program that draws faults (a write
// through a null pointer) as soon as it maps the screen image, so every
// start of it dies at once with SIGSEGV. The keeper, which makes the images,
// is left alone.
#include <dlfcn.h>
#include <errno.h>
#include <sys/shm.h>

#include <cstring>

namespace {

bool in_keeper() { return std::strcmp(program_invocation_short_name, "pelorin-keeper") == 0; }

[[noreturn]] void fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    __builtin_trap();
}

} // namespace

extern "C" void* shmat(int id, const void* at, int flags) {
    if (!in_keeper()) fault();
    using Fn = void* (*)(int, const void*, int);
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "shmat"))(id, at, flags);
}
