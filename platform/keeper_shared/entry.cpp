/*
 * Turns the environment and the argument words into options and Settings, then hands over to the
 * given run, whose result becomes the exit status.
 */
#include "platform/keeper_shared/entry.h"

#include <cstdio>

#include "platform/core/options.h"
#include "platform/kernel/windir.h"

namespace pelorin::keeper {

int keeper_main(int argc, char** argv, const char* name, int (*run)(const Settings&)) {
    // Six words at least: the keeper itself, PROGRAM, SECTION, KEY, FILE and ARGV0.
    if (argc < 6) {
        std::fprintf(stderr, "%s: started by pelorin.scr, not by hand\n", name);
        return 2;
    }
    Options o;
    std::string error;
    if (!options_from_env(o, error)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", error.c_str());
        return 2;
    }
    // Options and Windows directory are in place before run starts.
    set_options(o);
    kernel::set_windows_dir(o.windir);
    Settings s;
    s.program = argv[1];
    s.protection = {argv[2], argv[3], argv[4]};
    for (int i = 5; i < argc; ++i) s.argv.emplace_back(argv[i]);
    return run(s);
}

} // namespace pelorin::keeper
