// Preloaded into a run of the saver: the first image that the program that
// draws puts on the X server faults (a write through a null pointer), so
// every start of it dies at once with SIGSEGV. The keeper (which puts a
// bitmap for its hidden cursor) is left alone.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <dlfcn.h>
#include <errno.h>

#include <cstring>

namespace {

bool in_keeper() { return std::strcmp(program_invocation_short_name, "pelorin-keeper") == 0; }

[[noreturn]] void fault() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    __builtin_trap();
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int XPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy,
                         unsigned width, unsigned height) {
    if (!in_keeper()) fault();
    using Fn = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
    return next<Fn>("XPutImage")(d, w, gc, i, sx, sy, dx, dy, width, height);
}

extern "C" Bool XShmPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy,
                             unsigned width, unsigned height, Bool send) {
    if (!in_keeper()) fault();
    using Fn = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
    return next<Fn>("XShmPutImage")(d, w, gc, i, sx, sy, dx, dy, width, height, send);
}
