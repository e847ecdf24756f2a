// Rectangles, lines and single pixels.
#include <cstdlib>

#include "platform/core/api_guard.h"
#include "platform/gdi/paint.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFFu;

// Paints r (surface coordinates) with the brush inside and the pen's
// one-pixel outline; without a pen the brush covers all of r.
void outlined_box(const Target& t, const Rect& r, Ink pen, Ink brush) {
    if (r.empty()) return;
    Rect inside = pen.visible ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
    if (brush.visible && !inside.empty()) box(t, inside, brush.value);
    if (!pen.visible) return;
    box(t, {r.left, r.top, r.right, r.top + 1}, pen.value);
    box(t, {r.left, r.bottom - 1, r.right, r.bottom}, pen.value);
    box(t, {r.left, r.top, r.left + 1, r.bottom}, pen.value);
    box(t, {r.right - 1, r.top, r.right, r.bottom}, pen.value);
}

} // namespace

namespace {

// FillRect and FrameRect: a brush over a rectangle, drawn by `paint`.
template <class Paint>
int16_t with_brush_rect(HDC hdc, const RECT* rect, HBRUSH brush, Paint paint) {
    const Dc* dc = dc_from(hdc);
    if (!dc || !rect || !brush_from(brush)) return 0;
    const Target t = target_of(*dc);
    if (!t.surface) return 1;
    const Ink ink = brush_ink(*dc, brush, t.surface->format());
    const Rect r = Rect{rect->left, rect->top, rect->right, rect->bottom}.offset(t.origin.x, t.origin.y);
    if (!ink.visible || r.empty()) return 1;
    paint(t, r, ink);
    mark_changed(t, r);
    return 1;
}

} // namespace

int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush) try {
    return with_brush_rect(hdc, rect, brush,
                           [](const Target& t, const Rect& r, const Ink& ink) { box(t, r, ink.value); });
}
PELORIN_API_CATCH(0)

int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) try {
    return with_brush_rect(hdc, rect, brush, [](const Target& t, const Rect& r, const Ink& ink) {
        outlined_box(t, r, ink, Ink{});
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
    outlined_box(t, r, pen_ink(*dc, f), brush_ink(*dc, dc->brush, f));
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
    // Bresenham, leaving out the end point as a line does.
    int x0 = from.x + t.origin.x, y0 = from.y + t.origin.y;
    const int x1 = x + t.origin.x, y1 = y + t.origin.y;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        if (t.clip.contains({x0, y0})) t.surface->set(x0, y0, pen.value);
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
    const Rect bounds{std::min<int>(from.x, x) + t.origin.x, std::min<int>(from.y, y) + t.origin.y,
                      std::max<int>(from.x, x) + t.origin.x + 1, std::max<int>(from.y, y) + t.origin.y + 1};
    mark_changed(t, bounds);
    return TRUE;
}
PELORIN_API_CATCH(0)

COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return kInvalidColor;
    const Target t = target_of(*dc);
    const Point p{x + t.origin.x, y + t.origin.y};
    if (!t.surface || !t.clip.contains(p)) return kInvalidColor;
    const Format f = t.surface->format();
    const uint32_t value = pixel_for(*dc, f, color);
    t.surface->set(p.x, p.y, value);
    mark_changed(t, {p.x, p.y, p.x + 1, p.y + 1});
    return color_of(f, value);
}
PELORIN_API_CATCH(0)

COLORREF GetPixel(HDC hdc, int16_t x, int16_t y) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return kInvalidColor;
    const Target t = target_of(*dc);
    const Point p{x + t.origin.x, y + t.origin.y};
    if (!t.surface || !t.clip.contains(p)) return kInvalidColor;
    return color_of(t.surface->format(), t.surface->get(p.x, p.y));
}
PELORIN_API_CATCH(0)
