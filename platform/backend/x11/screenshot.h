// The desktop as xscreensaver saw it before it faded the screen: a pixmap
// that it names in the _SCREENSAVER_SCREENSHOT property of the window it
// hands over.
#pragma once

#include "platform/backend/x11/context.h"
#include "platform/core/surface.h"

namespace pelorin::backend::x11 {

// Fills the surface with the screenshot that window carries, scaled to the
// surface when the sizes differ. False when there is none to be read (no
// property, a pixmap gone or of another kind), and the window itself is to
// be read instead.
bool read_screenshot(Context& ctx, Window window, Surface& out);

} // namespace pelorin::backend::x11
