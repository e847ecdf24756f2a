// The keeper's surface on one output: a lock surface, an overlay layer
// surface or a fullscreen toplevel, showing the program's image (or black),
// committed once configured and paced by frame callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/core/geometry.h"
#include "platform/keeper_wayland/buffer.h"
#include "platform/keeper_wayland/globals.h"
#include "platform/keeper_wayland/plan.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

class Surface {
public:
    struct Events {
        // The size (logical) or the scale changed, and the first configure
        // came: the keeper gives it an image of device_size() at once.
        std::function<void()> resized;
        // The compositor took it away (a layer surface closed).
        std::function<void()> closed;
    };

    Surface(const Globals& globals, Events events) : globals_(globals), events_(std::move(events)) {}
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Makes the surface on output in the path's role; lock for SessionLock.
    bool show(Path path, wl_output* output, ext_session_lock_v1* lock, Size output_size);
    void hide();

    wl_surface* surface() const { return surface_.get(); }
    bool configured() const { return configured_; }
    Size logical_size() const { return logical_; }
    Size device_size() const;
    // The whole-number scale of wl_output; for a surface without
    // fractional scale, the buffer's.
    void set_output_scale(int32_t scale);
    uint32_t scale120() const { return scale120_; }
    int32_t output_scale() const { return output_scale_; }

    // The image to show: its memory, of device_size().
    bool use_image(int fd, int width, int height, int stride);
    // Black (a program that died or hung), or the image again.
    void set_black(bool black);
    // These rectangles of the image changed.
    void damage(std::span<const Rect> rects);
    void damage_all();
    // Nothing more is committed: its lock ended.
    void freeze() { frozen_ = true; }

private:
    static const wl_callback_listener kFrameListener;
    void on_configure(uint32_t serial, int width, int height);
    void commit();
    bool ensure_black();
    void make_role(Path path, wl_output* output, ext_session_lock_v1* lock);
    void make_lock_surface(wl_output* output, ext_session_lock_v1* lock);
    void make_layer_surface(wl_output* output);
    void make_toplevel(wl_output* output);

    const Globals& globals_;
    Events events_;
    WlPtr<wl_surface> surface_;
    WlPtr<wp_viewport> viewport_;
    WlPtr<wp_fractional_scale_v1> fractional_;
    WlPtr<zwlr_layer_surface_v1> layer_;
    WlPtr<ext_session_lock_surface_v1> lock_surface_;
    WlPtr<xdg_surface> xdg_surface_;
    WlPtr<xdg_toplevel> toplevel_;
    WlPtr<wl_callback> frame_;
    ShmBuffer image_, black_;
    Size output_size_{0, 0};
    Size logical_{0, 0};
    Size toplevel_size_{0, 0};
    int32_t output_scale_ = 1;
    uint32_t scale120_ = 0;
    bool configured_ = false;
    bool frozen_ = false;
    bool black_shown_ = false;
    bool attach_ = true; // the buffer shown changed since the last commit
    bool dirty_ = false;
    // The changes since the last commit; all of it past the array.
    std::array<Rect, 16> damage_{};
    size_t damaged_ = 0;
    bool damage_all_ = false;
};

} // namespace pelorin::keeper_wayland
