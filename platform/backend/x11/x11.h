// The X11 display: a real X server through Xlib and MIT-SHM.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/core/options.h"

namespace pelorin::backend {

// Null, with the reason in error, when the display cannot be used.
std::unique_ptr<Backend> make_x11_backend(const Options& options, std::string& error);

} // namespace pelorin::backend
