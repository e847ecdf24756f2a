// The text engine's font behind a font handle, for the window manager's
// measurements (dialog base units, control layout).
#pragma once

#include "platform/text/font.h"
#include "win16.h"

namespace pelorin::gdi {

// Null for a handle that is not a font.
const text::Font* engine_font(HFONT font);
// The font selected into a DC (the system font by default); null for a bad DC.
const text::Font* dc_font(HDC hdc);

} // namespace pelorin::gdi
