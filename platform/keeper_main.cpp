// The keeper's entry. pelorin.scr starts it (by exec, keeping its process)
// for a run of the saver on X11 outside xscreensaver:
//   pelorin-keeper PROGRAM SECTION KEY FILE ARGV0 [ARG...]
// PROGRAM is started as the child with the arguments ARGV0 ARG...; SECTION,
// KEY and FILE name the password protection as the program reads it.
#include <cstdio>
#include <string>

#include "platform/core/options.h"
#include "platform/keeper/keeper.h"
#include "platform/kernel/windir.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "pelorin-keeper: started by pelorin.scr, not by hand\n");
        return 2;
    }
    pelorin::Options o;
    std::string error;
    if (!pelorin::options_from_env(o, error)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", error.c_str());
        return 2;
    }
    pelorin::set_options(o);
    pelorin::kernel::set_windows_dir(o.windir);
    pelorin::keeper::Settings s;
    s.program = argv[1];
    s.protection = {argv[2], argv[3], argv[4]};
    for (int i = 5; i < argc; ++i) s.argv.emplace_back(argv[i]);
    return pelorin::keeper::run_keeper(s);
}
