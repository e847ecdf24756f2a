// The key of the previous-instance rule for a display: every instance on one
// X display (a saver under Wayland and a dialog on its Xwayland too) meets
// the others under it.
#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// An X display's name without the screen (":0.0" and ":0" are one display).
std::string display_key_of(std::string_view x_display_name);

} // namespace pelorin
