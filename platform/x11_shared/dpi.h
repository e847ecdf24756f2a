// The screen's resolution as the desktop sets it, for the automatic display
// scale: the Xft.dpi resource that desktops set for every toolkit, else the
// physical size that RandR reports for the monitors.
#pragma once

#include <optional>

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

// Xft.dpi in a resource database text (the root's RESOURCE_MANAGER); none
// when it is absent or not a positive number.
std::optional<double> xft_dpi(const char* resources);
// The resolution along the diagonal of an output of px_w x px_h pixels and
// mm_w x mm_h millimetres; none when it has no size.
std::optional<double> output_dpi(int px_w, int px_h, int mm_w, int mm_h);
// Xft.dpi, else the primary output's resolution (or, without a primary
// with a size, the first lit output's). Never changes the server's state.
std::optional<double> desktop_dpi(::Display* dpy, Window root);
// For one monitor of px_w x px_h pixels and mm_w x mm_h millimetres: Xft.dpi
// for every monitor where it is set, else the monitor's own resolution,
// else the desktop's.
std::optional<double> monitor_dpi(::Display* dpy, Window root, int px_w, int px_h, int mm_w, int mm_h);

} // namespace pelorin::x11_shared
