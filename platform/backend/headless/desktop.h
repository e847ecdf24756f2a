// The desktop of the virtual screen, in the display's format.
#pragma once

#include <string>

#include "platform/gdi/display.h"
#include "platform/gdi/surface.h"

namespace pelorin::backend::headless {

// The colour of the desktop wherever no picture covers it.
inline constexpr gdi::Rgb kDesktopColor{0, 128, 128};

// A picture of our own: a patterned teal desktop with a few windows and
// icons, every colour mapped to the nearest one gdi::display() has.
gdi::Surface builtin_desktop(gdi::Format format, Size size);

// A PNG at the top-left of a desktop-coloured screen. False when the file
// cannot be read as a PNG.
bool desktop_from_png(const std::string& path, gdi::Format format, Size size, gdi::Surface& out);

} // namespace pelorin::backend::headless
