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

} // namespace pelorin
