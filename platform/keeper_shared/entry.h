// What every keeper is started with, and its entry: pelorin.scr execs a
// keeper (keeping its process) for a run of the saver as
//   KEEPER PROGRAM SECTION KEY FILE ARGV0 [ARG...]
// PROGRAM is started as each child with the arguments ARGV0 ARG...;
// SECTION, KEY and FILE name the password protection as the program reads it.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/protection.h"

namespace pelorin::keeper {

struct Settings {
    std::string program;           // the program to start as each child
    std::vector<std::string> argv; // its arguments, argv[0] included
    kernel::Protection protection; // where its password protection is kept
};

// A keeper's main: the options read from the environment and the settings
// from argv, then run; name is the keeper's, for a start by hand.
int keeper_main(int argc, char** argv, const char* name, int (*run)(const Settings&));

} // namespace pelorin::keeper
