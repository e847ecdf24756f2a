// Turning COLORREFs into stored pixel values of a DC's surface, and back.
#pragma once

#include <cstdint>

#include "platform/core/surface.h"
#include "platform/gdi/objects.h"
#include "win16.h"

namespace pelorin::gdi {

// RGB values map to the nearest colour the format has; PALETTEINDEX(i) to
// the system slot where entry i of the DC's palette was realized (256
// colours) or to that entry's colour; PALETTERGB to the nearest entry.
uint32_t pixel_for(const Dc& dc, Format format, COLORREF color);
// The colour a stored value shows now.
COLORREF color_of(Format format, uint32_t pixel);

} // namespace pelorin::gdi
