// Properties that tell the window manager (and tools like xprop) about our
// windows: title, class, icon, fixed size, transient-for, close protocol.
#pragma once

#include <string>

#include "platform/backend/x11/context.h"
#include "platform/core/surface.h"

namespace pelorin::backend::x11 {

// Title, class and process id, for every window of our own.
void set_common_properties(Context& c, Window w, const std::string& title_utf8);
void set_title_properties(Context& c, Window w, const std::string& utf8);
// A managed window: WM_DELETE_WINDOW, a fixed size at r, transient for the
// owner (or for the desktop's active window when the owner is foreign).
void set_managed_properties(Context& c, Window w, const Rect& r, Window owner, bool owner_is_foreign);
void set_fixed_size(Context& c, Window w, const Rect& r);
void set_icon_property(Context& c, Window w, const Surface& icon);

// The desktop's active window (_NET_ACTIVE_WINDOW); 0 when none is known.
Window active_desktop_window(Context& c);

} // namespace pelorin::backend::x11
