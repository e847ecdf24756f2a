/*
 * Turns a DC's pen and brush into pixel values and fills clipped areas of a target's surface.
 * Logical coordinates go through to_surface first; span and box take the result, clipping it but
 * not scaling it.
 */
#include "platform/gdi/paint.h"

#include <algorithm>

#include "platform/core/scale.h"

namespace pelorin::gdi {

Ink pen_ink(const Dc& dc, Format format) {
    const Pen* p = pen_from(dc.pen);
    // A missing pen and a null pen both give the default Ink, whose visible flag is false.
    if (!p || p->null) return {};
    return {true, pixel_for(dc, format, p->color)};
}

Ink brush_ink(const Dc& dc, HBRUSH brush, Format format) {
    const Brush* b = brush_from(brush);
    if (!b || b->hollow) return {};
    return {true, pixel_for(dc, format, b->color)};
}

void span(const Target& t, int y, int x0, int x1, uint32_t value) {
    if (y < t.clip.top || y >= t.clip.bottom) return;
    x0 = std::max(x0, t.clip.left);
    x1 = std::min(x1, t.clip.right);
    if (x0 >= x1) return;
    t.surface->fill({x0, y, x1, y + 1}, value);
}

void box(const Target& t, const Rect& r, uint32_t value) { t.surface->fill(r.intersect(t.clip), value); }

Rect to_surface(const Target& t, int left, int top, int right, int bottom) {
    return to_surface(
        t, Rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

Rect to_surface(const Target& t, const Rect& logical) {
    return to_device(logical, t.scale).offset(t.origin.x, t.origin.y);
}

Point to_surface(const Target& t, Point logical) {
    // The origin is already in surface pixels, so it is added after scaling: at scale 2 with
    // origin (10, 5), point (3, 4) lands on (16, 13).
    return {logical.x * t.scale + t.origin.x, logical.y * t.scale + t.origin.y};
}

} // namespace pelorin::gdi
