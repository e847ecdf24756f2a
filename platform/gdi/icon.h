// Icons as a backend shows them (the window icon).
#pragma once

#include "platform/core/surface.h"
#include "win16.h"

namespace pelorin::gdi {

// A 32 x 32 Direct-format picture of a loaded icon. Unlike drawing surfaces
// its top byte is alpha: 0xFFRRGGBB where the icon is opaque, 0 where it is
// transparent. Null for a handle that is not an icon.
const Surface* icon_surface(HICON icon);

} // namespace pelorin::gdi
