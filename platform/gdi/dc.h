// Device contexts for windows: the window manager (user) opens and closes
// them; everything else about a DC is the graphics layer's.
#pragma once

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "win16.h"

namespace pelorin::gdi {

// A DC that draws into `surface` with logical (0, 0) at `origin`, clipped to
// `clip`, both in the surface's logical pixels (its device pixels divided by
// the display scale). A null surface gives a screen DC that answers device
// queries and draws nothing.
HDC open_window_dc(Surface* surface, Point origin, Rect clip);
void close_window_dc(HDC hdc);
// Whether hdc is a window DC opened above (ReleaseDC checks it).
bool is_window_dc(HDC hdc);
// When a window is destroyed, DCs still open on its surface draw nothing.
void detach_surface(Surface* surface);

} // namespace pelorin::gdi
