// The program's display when the keeper runs it: no display connection at
// all. The top-level windows are composed into a screen image in shared
// memory that the keeper presents; input, the pointer, the screen's size
// and the endings come over the private link (platform/core/link_protocol.h),
// and the cursor, the warps, the beeps and each present go back over it.
#pragma once

#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/colors.h"
#include "platform/core/options.h"

namespace pelorin::backend {

// The backend over the link's descriptor (the program's end of the socket
// pair, which it then owns), showing stored values in the given colours (the
// table must outlive the backend). Waits a few seconds at most for the
// keeper's first Screen message. Null, with error, when the keeper sends no
// usable screen.
std::unique_ptr<Backend> make_link_backend(int fd, const Options& options, const ColorTable& colors,
                                           std::string& error);

} // namespace pelorin::backend
