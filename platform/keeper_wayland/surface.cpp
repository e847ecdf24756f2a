/*
 * Builds one wl_surface, gives it a role and feeds it buffers. show() makes the role, whose
 * listeners ack each configure and pass its size to on_configure(), which settles the logical size
 * and either raises resized or commits. Image, black and damage changes only set flags and then
 * call commit(), the single place where a buffer is attached. commit() does nothing until a
 * configure has come, and while a frame callback is pending it leaves the changes to be sent when
 * kFrameListener fires.
 */
#include "platform/keeper_wayland/surface.h"

#include <climits>

namespace pelorin::keeper_wayland {

namespace {

// Last resort in on_configure(), when neither the compositor nor the output gives a usable size.
constexpr Size kFallbackSize{640, 480};

Surface& of(void* data) { return *static_cast<Surface*>(data); }

} // namespace

// Fires when the compositor is ready for another frame. frame_ must be reset before commit(),
// which would otherwise take the old callback for a pending one and put the work off again.
const wl_callback_listener Surface::kFrameListener = {
    [](void* data, wl_callback*, uint32_t) {
        auto& s = of(data);
        s.frame_.reset();
        if (s.dirty_) s.commit();
    },
};

// hide() runs in the body, so the Wayland objects go before the members image_ and black_ are
// destroyed.
Surface::~Surface() { hide(); }

// The order matters: xdg-shell wants the toplevel gone before its xdg_surface, and the role
// objects and extensions go before the wl_surface they belong to. Clearing configured_ makes
// commit() wait for the next surface's first configure.
void Surface::hide() {
    frame_.reset();
    toplevel_.reset();
    xdg_surface_.reset();
    lock_surface_.reset();
    layer_.reset();
    fractional_.reset();
    viewport_.reset();
    surface_.reset();
    configured_ = false;
}

// Can be called again: hide() first drops whatever was shown. False means that no wl_surface could
// be made; after true the surface still shows nothing until its first configure.
bool Surface::show(Path path, wl_output* output, ext_session_lock_v1* lock, Size output_size) {
    hide();
    output_size_ = output_size;
    surface_.reset(wl_compositor_create_surface(globals_.compositor()));
    if (!surface_) return false;
    if (globals_.viewporter())
        viewport_.reset(wp_viewporter_get_viewport(globals_.viewporter(), surface_.get()));
    // A fractional scale needs the viewport, since only that can map a buffer of scaled pixels
    // onto a logical size that is no whole fraction of it.
    if (globals_.fractional_scale() && viewport_) {
        static const wp_fractional_scale_v1_listener listener = {
            [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
                auto& s = of(data);
                // The scale comes in 120ths, so 180 means 1.5. Zero is ignored because scale120_
                // == 0 stands for no fractional scale received.
                if (scale == 0 || scale == s.scale120_) return;
                s.scale120_ = scale;
                // Before the first configure the scale is only stored: that configure raises
                // resized anyway.
                if (s.configured_ && s.events_.resized) s.events_.resized();
            },
        };
        fractional_.reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(globals_.fractional_scale(), surface_.get()));
        wp_fractional_scale_v1_add_listener(fractional_.get(), &listener, this);
    }
    // Every pixel is drawn: the compositor need blend nothing beneath.
    wl_region* opaque = wl_compositor_create_region(globals_.compositor());
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(surface_.get(), opaque);
    wl_region_destroy(opaque);
    make_role(path, output, lock);
    return true;
}

// Inhibitor and Overlay share the layer surface; only SessionLock uses lock.
void Surface::make_role(Path path, wl_output* output, ext_session_lock_v1* lock) {
    switch (path) {
    case Path::SessionLock: make_lock_surface(output, lock); return;
    case Path::Inhibitor:
    case Path::Overlay: make_layer_surface(output); return;
    case Path::Toplevel: make_toplevel(output); return;
    }
}

void Surface::make_lock_surface(wl_output* output, ext_session_lock_v1* lock) {
    static const ext_session_lock_surface_v1_listener listener = {
        [](void* data, ext_session_lock_surface_v1* ls, uint32_t serial, uint32_t w, uint32_t h) {
            // Acked before anything is committed for it.
            ext_session_lock_surface_v1_ack_configure(ls, serial);
            of(data).on_configure(serial, static_cast<int>(w), static_cast<int>(h));
        },
    };
    lock_surface_.reset(ext_session_lock_v1_get_lock_surface(lock, surface_.get(), output));
    ext_session_lock_surface_v1_add_listener(lock_surface_.get(), &listener, this);
    // The compositor configures a lock surface unasked: no commit before.
}

void Surface::make_layer_surface(wl_output* output) {
    static const zwlr_layer_surface_v1_listener listener = {
        [](void* data, zwlr_layer_surface_v1* ls, uint32_t serial, uint32_t w, uint32_t h) {
            zwlr_layer_surface_v1_ack_configure(ls, serial);
            of(data).on_configure(serial, static_cast<int>(w), static_cast<int>(h));
        },
        [](void* data, zwlr_layer_surface_v1*) {
            // Only reported here; the surface's objects stay until hide() or another show().
            auto& s = of(data);
            if (s.events_.closed) s.events_.closed();
        },
    };
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(globals_.layer_shell(), surface_.get(), output,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "pelorin"));
    zwlr_layer_surface_v1_add_listener(layer_.get(), &listener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Zero leaves both sizes to the compositor, which the protocol allows only with opposite edges
    // anchored, as they are above.
    zwlr_layer_surface_v1_set_size(layer_.get(), 0, 0);
    // Over panels too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_.get(),
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // A commit without a buffer asks for the first configure. Attaching one before that configure
    // is a protocol error.
    wl_surface_commit(surface_.get());
}

// The size arrives in two steps: the toplevel's configure stores it in toplevel_size_, then the
// xdg_surface's configure closes the sequence and applies it. Acting on the first event alone
// would commit before the ack.
void Surface::make_toplevel(wl_output* output) {
    static const xdg_surface_listener surface_listener = {
        [](void* data, xdg_surface* xs, uint32_t serial) {
            xdg_surface_ack_configure(xs, serial);
            auto& s = of(data);
            s.on_configure(serial, s.toplevel_size_.width, s.toplevel_size_.height);
        },
    };
    static const xdg_toplevel_listener toplevel_listener = {
        [](void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
            of(data).toplevel_size_ = {w, h};
        },
        [](void* data, xdg_toplevel*) {
            auto& s = of(data);
            if (s.events_.closed) s.events_.closed();
        },
        [](void*, xdg_toplevel*, int32_t, int32_t) {},
        [](void*, xdg_toplevel*, wl_array*) {},
    };
    xdg_surface_.reset(xdg_wm_base_get_xdg_surface(globals_.wm_base(), surface_.get()));
    xdg_surface_add_listener(xdg_surface_.get(), &surface_listener, this);
    toplevel_.reset(xdg_surface_get_toplevel(xdg_surface_.get()));
    xdg_toplevel_add_listener(toplevel_.get(), &toplevel_listener, this);
    xdg_toplevel_set_title(toplevel_.get(), "Pelorin");
    xdg_toplevel_set_app_id(toplevel_.get(), "org.pelorin.Pelorin");
    xdg_toplevel_set_fullscreen(toplevel_.get(), output);
    wl_surface_commit(surface_.get());
}

// A size with a side of zero or less is replaced as a whole: 0x0 on a 1920x1080 output gives
// 1920x1080, and with no known output size 640x480. The first configure always counts as a change,
// even if the size equals the old logical_.
void Surface::on_configure(uint32_t, int width, int height) {
    Size size{width, height};
    if (size.width <= 0 || size.height <= 0)
        size = output_size_.width > 0 && output_size_.height > 0 ? output_size_ : kFallbackSize;
    const bool changed = !configured_ || !(size == logical_);
    logical_ = size;
    configured_ = true;
    // Pending state, applied by the next commit, so it is set before resized or commit() can cause
    // one.
    if (viewport_) wp_viewport_set_destination(viewport_.get(), size.width, size.height);
    if (changed && events_.resized)
        events_.resized();
    else
        commit();
}

Size Surface::device_size() const {
    // Without a viewport the fractional scale is passed as 0, leaving the whole-number output
    // scale.
    return keeper_wayland::device_size(logical_, output_scale_, viewport_ ? scale120_ : 0);
}

void Surface::set_output_scale(int32_t scale) {
    if (scale < 1 || scale == output_scale_) return;
    output_scale_ = scale;
    // Once a fractional scale is known, the whole-number one is stored but asks for no new image.
    if (configured_ && scale120_ == 0 && events_.resized) events_.resized();
}

bool Surface::use_image(int fd, int width, int height, int stride) {
    if (!image_.create(globals_.shm(), fd, width, height, stride)) return false;
    // Without a viewport black_ has the image's size, so it is dropped here and made anew by
    // ensure_black() when next needed.
    black_.reset();
    // Without a viewport the buffer's scale makes its size the surface's.
    if (!viewport_) wl_surface_set_buffer_scale(surface_.get(), output_scale_);
    attach_ = true;
    damage_all();
    return true;
}

void Surface::set_black(bool black) {
    // Repeating the current state costs no commit.
    if (black == black_shown_) return;
    black_shown_ = black;
    attach_ = true;
    damage_all();
}

void Surface::damage(std::span<const Rect> rects) {
    for (const Rect& r : rects) {
        // The array holds 16 rectangles between commits; a 17th turns the update into damage of
        // the whole buffer, so no change is lost.
        if (damaged_ == damage_.size()) {
            damage_all_ = true;
            break;
        }
        damage_[damaged_++] = r;
    }
    dirty_ = true;
    commit();
}

void Surface::damage_all() {
    damage_all_ = true;
    dirty_ = true;
    commit();
}

// Black needs no screen of memory: one pixel stretched by the viewport,
// where there is one.
bool Surface::ensure_black() {
    if (black_.get()) return true;
    const Size size = viewport_ ? Size{1, 1} : Size{image_.width(), image_.height()};
    return black_.create_black(globals_.shm(), std::max(1, size.width), std::max(1, size.height));
}

// Each early return leaves attach_ and the damage as they are, so changes add up until a commit
// goes through.
void Surface::commit() {
    if (!configured_ || !surface_ || frozen_) return;
    if (frame_) {
        dirty_ = true;
        return;
    }
    wl_buffer* buffer = image_.get();
    // If the black buffer can't be made, the image stays the one shown.
    if (black_shown_ && ensure_black()) buffer = black_.get();
    if (!buffer) return;
    wl_surface* s = surface_.get();
    if (attach_) wl_surface_attach(s, buffer, 0, 0);
    // The rectangles are in the image's pixels, so they mean nothing for the black buffer or a
    // newly attached one.
    const bool whole = damage_all_ || attach_ || buffer == black_.get();
    attach_ = false;
    // Older surfaces take damage only in surface coordinates, not buffer pixels, so the whole
    // surface is marked instead of converting each rectangle.
    if (wl_surface_get_version(s) < WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage(s, 0, 0, INT32_MAX, INT32_MAX);
    else if (whole)
        wl_surface_damage_buffer(s, 0, 0, INT32_MAX, INT32_MAX);
    else
        for (size_t i = 0; i < damaged_; ++i)
            wl_surface_damage_buffer(s, damage_[i].left, damage_[i].top, damage_[i].width(),
                                     damage_[i].height());
    damaged_ = 0;
    damage_all_ = false;
    dirty_ = false;
    // The callback belongs to the commit that follows, so it must be requested before it. Until it
    // fires, frame_ holds back further commits.
    frame_.reset(wl_surface_frame(s));
    wl_callback_add_listener(frame_.get(), &kFrameListener, this);
    wl_surface_commit(s);
}

} // namespace pelorin::keeper_wayland
