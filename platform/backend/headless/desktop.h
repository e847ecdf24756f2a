// The desktop of the virtual screen, in the display's format.
#pragma once

#include <string>

#include "platform/core/colors.h"

namespace pelorin::backend::headless {

// The colour of the desktop wherever no picture covers it.
inline constexpr Rgb kDesktopColor{0, 128, 128};

// A picture of our own: a patterned teal desktop with a few windows and
// icons, every colour mapped to the nearest one of the table's format.
Surface builtin_desktop(const ColorTable& colors, Size size);

// A PNG at the top-left of a desktop-coloured screen. False when the file
// cannot be read as a PNG.
bool desktop_from_png(const std::string& path, const ColorTable& colors, Size size, Surface& out);

} // namespace pelorin::backend::headless
