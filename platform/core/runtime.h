// The running platform: its backend, reachable from every service.
#pragma once

#include <memory>

#include "platform/core/backend.h"

namespace pelorin {

// Null until a backend is installed (unit tests of pure services run without one).
backend::Backend* current_backend();
void install_backend(std::unique_ptr<backend::Backend> b);
// Drops the backend (and with it every top-level window) before exit.
void remove_backend();

// The exit status when the display goes away under the program, asked by
// the backend that lost it: the platform's lock policy installs the rule (a
// locked saver that loses its display has failed); 0 until then.
void set_display_lost_status(int (*status)());
int display_lost_status();

} // namespace pelorin
