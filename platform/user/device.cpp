/*
 * Converts between logical pixels, in which windows are kept, and device pixels, in which surfaces
 * and the pointer are measured, by the display's whole-number scale. When the device size is no
 * multiple of the scale, a band is left over at the right or bottom. device_rect stretches a
 * full-screen window over that band, paint_leftover blackens it, and pointer_to_logical maps it
 * back onto the last logical column or row.
 */
#include "platform/user/device.h"

#include "platform/core/scale.h"
#include "platform/gdi/display.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

bool covers_logical_screen(const Rect& r) {
    const Size s = gdi::display().size();
    return r.left <= 0 && r.top <= 0 && r.right >= s.width && r.bottom >= s.height;
}

// The left-over band past the last logical column or row, 0 when none.
int leftover(int device, int logical, int scale) { return device - logical * scale; }

} // namespace

int display_scale() { return gdi::display().scale(); }

Rect device_rect(const Window* w) {
    const gdi::Display& d = gdi::display();
    Rect r = to_device(w->rect, d.scale());
    if (!covers_logical_screen(w->rect)) return r;
    // With 1925 device columns, 640 logical ones and a scale of 3, the right edge moves from 1920
    // to 1925. An edge beyond the logical screen is not stretched.
    if (w->rect.right == d.size().width)
        r.right += leftover(d.device_size().width, d.size().width, d.scale());
    if (w->rect.bottom == d.size().height)
        r.bottom += leftover(d.device_size().height, d.size().height, d.scale());
    return r;
}

bool has_leftover(const Window* w) {
    if (!w->toplevel) return false;
    const int scale = display_scale();
    const Surface& s = w->toplevel->surface();
    return s.width() > w->rect.width() * scale || s.height() > w->rect.height() * scale;
}

void paint_leftover(Window* w) {
    if (!has_leftover(w)) return;
    Surface& s = w->toplevel->surface();
    const int scale = display_scale();
    // The right band takes the full height, corner included, so the bottom band stops at right.
    const int right = w->rect.width() * scale, bottom = w->rect.height() * scale;
    // Black is all zeros in every format.
    for (const Rect& band : {Rect{right, 0, s.width(), s.height()}, Rect{0, bottom, right, s.height()}}) {
        s.fill(band, 0);
        s.mark_dirty(band);
    }
}

Point pointer_to_logical(Point device) {
    const gdi::Display& d = gdi::display();
    Point p = to_logical(device, d.scale());
    // In that example, device column 1923 would give 641 and becomes 639. Positions outside the
    // device screen are left unclamped.
    if (device.x < d.device_size().width && p.x >= d.size().width) p.x = d.size().width - 1;
    if (device.y < d.device_size().height && p.y >= d.size().height) p.y = d.size().height - 1;
    return p;
}

Point pointer_to_device(Point logical) { return to_device(logical, display_scale()); }

Rect surface_to_logical(const Rect& device) { return covering_logical(device, display_scale()); }

Point position_to_logical(Point device) { return to_logical(device, display_scale()); }

} // namespace pelorin::user
