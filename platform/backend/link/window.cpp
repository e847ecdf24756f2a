/*
 * Keeps a window's pixels in its own surface and tells the compositor of whatever alters the
 * screen: rectangles to present, a new place or visibility, and the window's end. Once detach()
 * has cleared the pointer, these calls no longer reach a compositor.
 */
#include "platform/backend/link/window.h"

#include <cstring>

#include "platform/backend/link/compositor.h"

namespace pelorin::backend::linked {

namespace {

void copy_overlap(const Surface& from, Surface& to) {
    if (!from.valid() || !to.valid()) return;
    const int w = std::min(from.width(), to.width());
    const int h = std::min(from.height(), to.height());
    // Rows are copied as raw bytes, so both surfaces need one format; move() creates the new
    // surface in the old one's.
    const size_t bytes = static_cast<size_t>(w) * bytes_per_pixel(from.format());
    for (int y = 0; y < h; ++y) std::memcpy(to.row(y), from.row(y), bytes);
}

} // namespace

LinkWindow::LinkWindow(Compositor& compositor, const TopLevelAttributes& attributes, Format format)
    : compositor_(&compositor), role_(attributes.role), rect_(attributes.rect),
      surface_(format, std::max(0, attributes.rect.width()), std::max(0, attributes.rect.height())) {
    surface_.set_track_dirty(true);
}

LinkWindow::~LinkWindow() {
    if (compositor_) compositor_->forget(this);
}

void LinkWindow::present(std::span<const Rect> rects) {
    if (compositor_) compositor_->present(*this, rects);
}

void LinkWindow::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (compositor_) compositor_->changed();
}

void LinkWindow::move(const Rect& screen_rect) {
    const int w = std::max(0, screen_rect.width()), h = std::max(0, screen_rect.height());
    if (w != surface_.width() || h != surface_.height()) {
        // What fits of the old pixels stays until the program repaints.
        Surface resized(surface_.format(), w, h);
        copy_overlap(surface_, resized);
        // The assignment below replaces the surface whole, so its tracking setting has to be
        // carried over first.
        resized.set_track_dirty(surface_.tracks_dirty());
        surface_ = std::move(resized);
    }
    rect_ = screen_rect;
    if (compositor_) compositor_->changed();
}

} // namespace pelorin::backend::linked
