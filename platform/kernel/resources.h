// The program's resources (strings, icons, dialog templates), handed to the
// platform once at start: the platform never names the program's own table.
#pragma once

#include "win16.h"

namespace pelorin::kernel {

// Keeps a reference: the tables must live as long as the platform runs.
void install_program_resources(const RESOURCES& resources);
// The installed tables; empty ones until something is installed.
const RESOURCES& program_resources();

} // namespace pelorin::kernel
