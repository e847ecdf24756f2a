// The compositor's globals that the keeper binds, and its outputs and seat
// as they come and go.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/keeper_wayland/plan.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

// Holds the one-of-a-kind proxies and lends them out as raw pointers. The registry listener is
// given this object's address, so it must not move once bind has been called.
class Globals {
public:
    // Told of each wl_output as it comes (with its registry name) and goes.
    struct Listener {
        // The callbacks run while events are dispatched, and an empty one is skipped. An output
        // present at the start is reported in the same way as one plugged in later.
        std::function<void(uint32_t name, wl_output* output)> output_added;
        std::function<void(uint32_t name)> output_removed;
        // Called at most once, for the first seat announced; later seats are not bound.
        std::function<void(wl_seat* seat)> seat_added;
    };

    // Binds what the registry offers; the first roundtrip brings them.
    bool bind(wl_display* display, Listener listener);
    // Reflects what has been bound so far, so asking before the first roundtrip gives false for
    // everything.
    Offered offered() const;

    // This and the accessors below return null when the compositor has not announced the
    // interface, so optional ones need a check before use.
    wl_compositor* compositor() const { return compositor_.get(); }
    wl_shm* shm() const { return shm_.get(); }
    xdg_wm_base* wm_base() const { return wm_base_.get(); }
    zwlr_layer_shell_v1* layer_shell() const { return layer_shell_.get(); }
    zwlr_input_inhibit_manager_v1* inhibit_manager() const { return inhibit_.get(); }
    ext_session_lock_manager_v1* lock_manager() const { return lock_manager_.get(); }
    zxdg_output_manager_v1* xdg_output_manager() const { return xdg_output_.get(); }
    wp_viewporter* viewporter() const { return viewporter_.get(); }
    wp_fractional_scale_manager_v1* fractional_scale() const { return fractional_.get(); }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_.get(); }
    // Zero until a layer shell is bound, then the lower of the offered version and 4.
    uint32_t layer_shell_version() const { return layer_shell_version_; }

private:
    static void on_global(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version);
    static void on_global_remove(void* data, wl_registry* r, uint32_t name);

    Listener listener_;
    WlPtr<wl_registry> registry_;
    WlPtr<wl_compositor> compositor_;
    WlPtr<wl_shm> shm_;
    WlPtr<xdg_wm_base> wm_base_;
    WlPtr<zwlr_layer_shell_v1> layer_shell_;
    WlPtr<zwlr_input_inhibit_manager_v1> inhibit_;
    WlPtr<ext_session_lock_manager_v1> lock_manager_;
    WlPtr<zxdg_output_manager_v1> xdg_output_;
    WlPtr<wp_viewporter> viewporter_;
    WlPtr<wp_fractional_scale_manager_v1> fractional_;
    WlPtr<zwlr_screencopy_manager_v1> screencopy_;
    uint32_t layer_shell_version_ = 0;
    bool seat_bound_ = false;
};

} // namespace pelorin::keeper_wayland
