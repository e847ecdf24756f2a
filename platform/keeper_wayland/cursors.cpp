/*
 * Turns a pointer shape into a named image of the cursor theme and shows it through one surface,
 * made for the first visible shape and reused after that. A shape without a name, or one for which
 * no image is found, ends in a null surface, which hides the pointer.
 */
#include "platform/keeper_wayland/cursors.h"

#include <wayland-cursor.h>

namespace pelorin::keeper_wayland {

namespace {

constexpr int kCursorSize = 24;

const char* cursor_name(backend::PointerShape shape) {
    switch (shape) {
    case backend::PointerShape::Arrow: return "left_ptr";
    case backend::PointerShape::IBeam: return "xterm";
    case backend::PointerShape::Wait: return "watch";
    case backend::PointerShape::Hidden: break;
    }
    return nullptr;
}

} // namespace

Cursors::~Cursors() {
    // The surface may still have one of the theme's buffers attached, and destroying the theme
    // destroys those buffers, so the surface goes first.
    surface_.reset();
    if (theme_) wl_cursor_theme_destroy(theme_);
}

void Cursors::show(const Globals& globals, wl_pointer* pointer, uint32_t serial,
                   backend::PointerShape shape) {
    if (!pointer) return;
    const char* name = cursor_name(shape);
    // A failed load is not tried again, but a call made while there is no wl_shm leaves the one
    // try unspent.
    if (name && !theme_tried_ && globals.shm()) {
        // Loaded once, the first time a shape shows: a saver that never
        // shows its prompt reads no theme.
        theme_tried_ = true;
        theme_ = wl_cursor_theme_load(nullptr, kCursorSize, globals.shm());
    }
    wl_cursor* cursor = name && theme_ ? wl_cursor_theme_get_cursor(theme_, name) : nullptr;
    if (!cursor && name && theme_) cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
    wl_cursor_image* image = cursor && cursor->image_count ? cursor->images[0] : nullptr;
    wl_buffer* buffer = image ? wl_cursor_image_get_buffer(image) : nullptr;
    if (!buffer) {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    if (!surface_) surface_.reset(wl_compositor_create_surface(globals.compositor()));
    wl_surface_attach(surface_.get(), buffer, 0, 0);
    // Damage takes the image's own size, as a theme may have none at exactly kCursorSize.
    wl_surface_damage(surface_.get(), 0, 0, static_cast<int32_t>(image->width),
                      static_cast<int32_t>(image->height));
    wl_surface_commit(surface_.get());
    wl_pointer_set_cursor(pointer, serial, surface_.get(), static_cast<int32_t>(image->hotspot_x),
                          static_cast<int32_t>(image->hotspot_y));
}

} // namespace pelorin::keeper_wayland
