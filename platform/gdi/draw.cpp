// Rectangles, lines and single pixels. Outlines and lines are one logical
// pixel wide, that is scale device pixels.
#include <algorithm>
#include <cstdlib>

#include "platform/core/api_guard.h"
#include "platform/gdi/paint.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFFu;

// Paints r (surface coordinates) with the brush inside and the pen's
// outline `width` pixels thick; without a pen the brush covers all of r.
void outlined_box(const Target& t, const Rect& r, Ink pen, Ink brush, int width) {
    if (r.empty()) return;
    const int w = width;
    Rect inside = pen.visible ? Rect{r.left + w, r.top + w, r.right - w, r.bottom - w} : r;
    if (brush.visible && !inside.empty()) box(t, inside, brush.value);
    if (!pen.visible) return;
    box(t, {r.left, r.top, r.right, r.top + w}, pen.value);
    box(t, {r.left, r.bottom - w, r.right, r.bottom}, pen.value);
    box(t, {r.left, r.top, r.left + w, r.bottom}, pen.value);
    box(t, {r.right - w, r.top, r.right, r.bottom}, pen.value);
}

// FillRect and FrameRect: a brush over a rectangle, drawn by `paint`.
template <class Paint>
int16_t with_brush_rect(HDC hdc, const RECT* rect, HBRUSH brush, Paint paint) {
    const Dc* dc = dc_from(hdc);
    if (!dc || !rect || !brush_from(brush)) return 0;
    const Target t = target_of(*dc);
    if (!t.surface) return 1;
    const Ink ink = brush_ink(*dc, brush, t.surface->format());
    const Rect r = to_surface(t, Rect{rect->left, rect->top, rect->right, rect->bottom});
    if (!ink.visible || r.empty()) return 1;
    paint(t, r, ink);
    mark_changed(t, r);
    return 1;
}

// Bresenham between two surface points, leaving out the end point, with a
// square of `width` pixels at each step. The squares hang right and down
// from the points, so the walk stops width - 1 short of the end on each
// axis that moves: the line then covers exactly the logical pixels from the
// start up to the end, at any scale.
void thick_line(const Target& t, Point from, Point to, int width, uint32_t value) {
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    if (from.x != to.x) to.x -= sx * (width - 1);
    if (from.y != to.y) to.y -= sy * (width - 1);
    int x0 = from.x, y0 = from.y;
    const int dx = std::abs(to.x - x0), dy = -std::abs(to.y - y0);
    int err = dx + dy;
    while (x0 != to.x || y0 != to.y) {
        if (width == 1) {
            if (t.clip.contains({x0, y0})) t.surface->set(x0, y0, value);
        } else {
            box(t, {x0, y0, x0 + width, y0 + width}, value);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush) try {
    return with_brush_rect(hdc, rect, brush,
                           [](const Target& t, const Rect& r, const Ink& ink) { box(t, r, ink.value); });
}
PELORIN_API_CATCH(0)

int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) try {
    return with_brush_rect(hdc, rect, brush, [](const Target& t, const Rect& r, const Ink& ink) {
        outlined_box(t, r, ink, Ink{}, t.scale);
    });
}
PELORIN_API_CATCH(0)

BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return FALSE;
    const Target t = target_of(*dc);
    if (!t.surface) return TRUE;
    const Format f = t.surface->format();
    const Rect r = to_surface(t, left, top, right, bottom);
    outlined_box(t, r, pen_ink(*dc, f), brush_ink(*dc, dc->brush, f), t.scale);
    mark_changed(t, r);
    return TRUE;
}
PELORIN_API_CATCH(0)

DWORD MoveTo(HDC hdc, int16_t x, int16_t y) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return 0;
    const Point old = dc->position;
    dc->position = {x, y};
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}
PELORIN_API_CATCH(0)

BOOL LineTo(HDC hdc, int16_t x, int16_t y) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return FALSE;
    const Point from = dc->position;
    dc->position = {x, y};
    const Target t = target_of(*dc);
    if (!t.surface) return TRUE;
    const Ink pen = pen_ink(*dc, t.surface->format());
    if (!pen.visible) return TRUE;
    thick_line(t, to_surface(t, from), to_surface(t, Point{x, y}), t.scale, pen.value);
    const Rect logical{std::min<int>(from.x, x), std::min<int>(from.y, y), std::max<int>(from.x, x) + 1,
                       std::max<int>(from.y, y) + 1};
    mark_changed(t, to_surface(t, logical));
    return TRUE;
}
PELORIN_API_CATCH(0)

COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return kInvalidColor;
    const Target t = target_of(*dc);
    const Point p = to_surface(t, Point{x, y});
    if (!t.surface || !t.clip.contains(p)) return kInvalidColor;
    const Format f = t.surface->format();
    const uint32_t value = pixel_for(*dc, f, color);
    const Rect block{p.x, p.y, p.x + t.scale, p.y + t.scale};
    box(t, block, value);
    mark_changed(t, block);
    return color_of(f, value);
}
PELORIN_API_CATCH(0)

COLORREF GetPixel(HDC hdc, int16_t x, int16_t y) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return kInvalidColor;
    const Target t = target_of(*dc);
    const Point p = to_surface(t, Point{x, y});
    if (!t.surface || !t.clip.contains(p)) return kInvalidColor;
    return color_of(t.surface->format(), t.surface->get(p.x, p.y));
}
PELORIN_API_CATCH(0)
