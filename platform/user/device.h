// Where the window manager's logical pixels meet the backend's device
// pixels: window rectangles, pointer positions and exposed areas.
#pragma once

#include "platform/core/geometry.h"

namespace pelorin::user {

struct Window;

int display_scale();
// The device rectangle of a top-level window's surface: its rectangle
// scaled. A window that covers the logical screen reaches the device
// screen's right and bottom edges too, over the device pixels left over.
Rect device_rect(const Window* w);
// Whether the window's surface has such left-over pixels, and painting
// them black (with the frame, so again after every exposure).
bool has_leftover(const Window* w);
void paint_leftover(Window* w);

// A pointer position on the device screen in logical screen coordinates;
// the left-over pixels count as the last logical column and row.
Point pointer_to_logical(Point device);
Point pointer_to_device(Point logical);
// The logical pixels of a surface that a device rectangle touches.
Rect surface_to_logical(const Rect& device);
// A position of a window on the device screen, in logical pixels.
Point position_to_logical(Point device);

} // namespace pelorin::user
