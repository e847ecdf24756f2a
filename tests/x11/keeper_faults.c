/* Preloaded into the keeper (and only it, not the program it starts):
   KEEPER_FAULT=pipe fails its first pipe2 as with no descriptor left;
   KEEPER_FAULT=cover makes its first window on a parent that does not
   exist, so that the server refuses it. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int in_keeper(const char* fault) {
    const char* v = getenv("KEEPER_FAULT");
    return strcmp(program_invocation_short_name, "pelorin-keeper") == 0 && v && strcmp(v, fault) == 0;
}

int pipe2(int fds[2], int flags) {
    static int calls;
    if (in_keeper("pipe") && calls++ == 0) {
        errno = EMFILE;
        return -1;
    }
    int (*real)(int[2], int) = (int (*)(int[2], int))dlsym(RTLD_NEXT, "pipe2");
    return real(fds, flags);
}

Window XCreateWindow(Display* dpy, Window parent, int x, int y, unsigned w, unsigned h, unsigned border,
                     int depth, unsigned cls, Visual* visual, unsigned long mask, XSetWindowAttributes* a) {
    static int calls;
    Window (*real)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*,
                   unsigned long, XSetWindowAttributes*) =
        (Window(*)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*,
                   unsigned long, XSetWindowAttributes*))dlsym(RTLD_NEXT, "XCreateWindow");
    if (in_keeper("cover") && calls++ == 0) parent = 0x3ffffffe;
    return real(dpy, parent, x, y, w, h, border, depth, cls, visual, mask, a);
}
