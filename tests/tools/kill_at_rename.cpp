// Preloaded into a run of the program by the test of a save killed
// mid-write: the process dies the moment it would rename a finished
// temporary copy over a file, as if killed just then.
#include <csignal>

extern "C" int rename(const char*, const char*) {
    std::raise(SIGKILL);
    return -1;
}
