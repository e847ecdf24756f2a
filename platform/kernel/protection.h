// Where a program keeps its password protection, and whether it is on: the
// one reading of it, for the program and for the keeper, which is told the
// place on its command line.
#pragma once

#include <string>

namespace pelorin::kernel {

struct Protection {
    std::string section, key, file; // the profile file's section and key
    // Read afresh from the file each time, as the program reads it.
    bool on() const;
};

} // namespace pelorin::kernel
