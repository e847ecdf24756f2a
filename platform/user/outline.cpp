/*
 * Draws a rectangle's outline with up to four thin top-level strips, computing each strip pixel
 * from what lies beneath it. Construction may first capture the screen, which has to happen before
 * any strip is visible. Showing a rectangle converts it to device pixels, places and composes the
 * strips, then registers them as overlays; refreshing only recomposes them where they are. Both
 * paths read the windows' own surfaces, topmost first, and fall back on the captured screen.
 */
#include "platform/user/outline.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/core/scale.h"
#include "platform/gdi/display.h"
#include "platform/user/device.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

Rect device_screen() {
    const Size s = gdi::display().device_size();
    return {0, 0, s.width, s.height};
}

// Whether the program's visible windows leave some of the screen bare
// (then what shows there is read from the screen).
bool screen_bare() {
    const Rect screen = device_screen();
    for (HWND h : z_order()) {
        const Window* w = find(h);
        // Only a single window covering everything counts. Two that cover the screen between them
        // still lead to a capture, which is then merely not needed.
        if (w && w->visible && w->toplevel && device_rect(w).intersect(screen) == screen) return false;
    }
    return true;
}

} // namespace

MoveOutline::MoveOutline(int border, backend::Role role) : border_(std::max(1, border)), role_(role) {
    backend::Backend* b = current_backend();
    if (!b || !screen_bare()) return;
    backend::TopLevelAttributes attributes;
    attributes.role = role_;
    attributes.rect = device_screen();
    screen_ = b->create_toplevel(attributes); // never shown: its surface is the screen as it was
}

MoveOutline::~MoveOutline() {
    // restack() handed out raw pointers to these strips, so the overlay list is emptied before the
    // stacking is synchronised again.
    for (Strip& s : strips_) s.top.reset();
    set_overlays({});
    sync_stacking();
}

void MoveOutline::show(const Rect& r) {
    if (r == shown_) return;
    shown_ = r;
    const int s = display_scale();
    const Rect d = to_device(r, s);
    // At scale 2 a border of 4 is 8 device pixels, but a rectangle 12 wide limits it to 6, so
    // opposite strips never overlap. The side strips run between the top and bottom ones and may
    // be empty.
    const int b = std::min({border_ * s, d.width() / 2, d.height() / 2});
    const Rect parts[4] = {
        {d.left, d.top, d.right, d.top + b},
        {d.left, d.bottom - b, d.right, d.bottom},
        {d.left, d.top + b, d.left + b, d.bottom - b},
        {d.right - b, d.top + b, d.right, d.bottom - b},
    };
    for (size_t i = 0; i < strips_.size(); ++i) place(strips_[i], parts[i]);
    restack();
}

void MoveOutline::place(Strip& strip, const Rect& device) {
    backend::Backend* b = current_backend();
    if (!b || device.empty()) {
        strip.top.reset();
        return;
    }
    // Must be worked out before strip.device is overwritten. A strip of unchanged size keeps its
    // surface and is only moved.
    const bool same_size =
        strip.top && strip.device.width() == device.width() && strip.device.height() == device.height();
    strip.device = device;
    if (same_size) {
        strip.top->move(device);
    } else {
        backend::TopLevelAttributes attributes;
        attributes.role = role_;
        attributes.rect = device;
        strip.top = b->create_toplevel(attributes);
        if (!strip.top) return;
    }
    compose(strip);
    present(strip);
    // Shown last, so that a new strip does not appear before its pixels are ready.
    strip.top->set_visible(true);
}

// The pixel that the screen shows at p when no outline is there.
uint32_t MoveOutline::beneath(Point p) const {
    const auto& z = z_order();
    // The order runs from bottom to top, so walking it backwards finds the topmost window first.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        const Window* w = find(*it);
        if (!w || !w->visible || !w->toplevel) continue;
        const Rect r = device_rect(w);
        if (!r.contains(p)) continue;
        const Surface& s = w->toplevel->surface();
        const int x = p.x - r.left, y = p.y - r.top;
        if (x < s.width() && y < s.height()) return s.get(x, y);
    }
    if (screen_) {
        const Surface& s = screen_->surface();
        if (p.x >= 0 && p.y >= 0 && p.x < s.width() && p.y < s.height()) return s.get(p.x, p.y);
    }
    return 0;
}

// The strip's pixels: what lies beneath, inverted on every other logical
// pixel (a grey pattern, XORed). True when any changed.
bool MoveOutline::compose(Strip& strip) {
    Surface& out = strip.top->surface();
    const uint32_t all_ones = pixel_mask(out.format());
    const int s = display_scale();
    bool changed = false;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const Point p{strip.device.left + x, strip.device.top + y};
            uint32_t v = beneath(p);
            // The pattern is tied to the screen, not to the strip, so the strips join up. At scale
            // 2, on row 0, pixels 0 and 1 are inverted, 2 and 3 are not.
            if (((p.x / s) + (p.y / s)) % 2 == 0) v ^= all_ones;
            if (out.get(x, y) != v) {
                out.set(x, y, v);
                changed = true;
            }
        }
    return changed;
}

void MoveOutline::refresh() {
    for (Strip& strip : strips_)
        if (strip.top && compose(strip)) present(strip);
}

void MoveOutline::present(Strip& strip) {
    const Rect all = strip.top->surface().bounds();
    strip.top->present(std::span<const Rect>(&all, 1));
}

void MoveOutline::restack() {
    std::array<backend::TopLevel*, 4> tops{};
    size_t n = 0;
    for (Strip& s : strips_)
        if (s.top) tops[n++] = s.top.get();
    set_overlays(std::span<backend::TopLevel* const>(tops.data(), n));
    sync_stacking();
}

} // namespace pelorin::user
