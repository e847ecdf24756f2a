// The Wayland keeper's entry. pelorin.scr starts it (by exec, keeping its
// process) for a run of the saver under a Wayland compositor:
//   pelorin-keeper-wayland PROGRAM SECTION KEY FILE ARGV0 [ARG...]
// as it starts the X11 keeper.
#include <cstdio>
#include <string>

#include "platform/core/options.h"
#include "platform/keeper_wayland/keeper.h"
#include "platform/kernel/windir.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "pelorin-keeper-wayland: started by pelorin.scr, not by hand\n");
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
    pelorin::keeper_wayland::Settings s;
    s.program = argv[1];
    s.protection = {argv[2], argv[3], argv[4]};
    for (int i = 5; i < argc; ++i) s.argv.emplace_back(argv[i]);
    return pelorin::keeper_wayland::run_keeper(s);
}
