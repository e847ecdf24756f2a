// Small pieces shared by the drawing calls: the pen's and brush's pixel
// values and clipped spans in surface coordinates.
#pragma once

#include "platform/gdi/color.h"
#include "platform/gdi/objects.h"

namespace pelorin::gdi {

struct Ink {
    bool visible = false;
    uint32_t value = 0;
};

Ink pen_ink(const Dc& dc, Format format);
Ink brush_ink(const Dc& dc, HBRUSH brush, Format format);

// Fills row y from x0 to x1 (exclusive), surface coordinates, inside the clip.
void span(const Target& t, int y, int x0, int x1, uint32_t value);
void box(const Target& t, const Rect& r, uint32_t value);

// A logical rectangle in surface coordinates, corners put in order.
Rect to_surface(const Target& t, int left, int top, int right, int bottom);
// A logical rectangle in surface coordinates as given (an inverted one stays empty).
Rect to_surface(const Target& t, const Rect& logical);
// The surface position of a logical point.
Point to_surface(const Target& t, Point logical);

} // namespace pelorin::gdi
