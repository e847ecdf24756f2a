/* Preloaded into the keeper: its first pipe2 fails as with no descriptor
   left, and the keeper alone, not the program it starts. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

int pipe2(int fds[2], int flags) {
    static int calls;
    if (strcmp(program_invocation_short_name, "pelorin-keeper") == 0 && calls++ == 0) {
        errno = EMFILE;
        return -1;
    }
    int (*real)(int[2], int) = (int (*)(int[2], int))dlsym(RTLD_NEXT, "pipe2");
    return real(fds, flags);
}
