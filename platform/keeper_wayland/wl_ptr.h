// Owning pointers for Wayland proxies: each kind goes with its own
// destructor request (or wl_proxy_destroy where it has none), named in
// one place, wl_ptr.cpp.
#pragma once

#include <memory>

#include "platform/keeper_wayland/protocols.h"

namespace pelorin::keeper_wayland {

// ext_session_lock_v1 has no overload here: which request ends a lock depends on its state, so
// SessionLock keeps a raw pointer and chooses itself.
void destroy_proxy(ext_session_lock_manager_v1* p);
void destroy_proxy(ext_session_lock_surface_v1* p);
void destroy_proxy(wl_buffer* p);
void destroy_proxy(wl_callback* p);
void destroy_proxy(wl_compositor* p);
void destroy_proxy(wl_keyboard* p);
void destroy_proxy(wl_output* p);
void destroy_proxy(wl_pointer* p);
void destroy_proxy(wl_registry* p);
void destroy_proxy(wl_seat* p);
void destroy_proxy(wl_shm* p);
void destroy_proxy(wl_surface* p);
void destroy_proxy(wp_fractional_scale_manager_v1* p);
void destroy_proxy(wp_fractional_scale_v1* p);
void destroy_proxy(wp_viewport* p);
void destroy_proxy(wp_viewporter* p);
void destroy_proxy(xdg_surface* p);
void destroy_proxy(xdg_toplevel* p);
void destroy_proxy(xdg_wm_base* p);
void destroy_proxy(zwlr_input_inhibit_manager_v1* p);
void destroy_proxy(zwlr_input_inhibitor_v1* p);
void destroy_proxy(zwlr_layer_shell_v1* p);
void destroy_proxy(zwlr_layer_surface_v1* p);
void destroy_proxy(zwlr_screencopy_manager_v1* p);
void destroy_proxy(zwlr_screencopy_frame_v1* p);
void destroy_proxy(zxdg_output_manager_v1* p);
void destroy_proxy(zxdg_output_v1* p);

// The overload is chosen at compile time from T, so a WlPtr of a type not declared above fails to
// compile when its deleter is needed. A new protocol object therefore needs a declaration here and
// a definition in wl_ptr.cpp.
struct ProxyDeleter {
    template <typename T>
    void operator()(T* p) const {
        if (p) destroy_proxy(p);
    }
};

// Move-only; reset() destroys the old proxy at once, so owners of dependent proxies must reset
// them in protocol order.
template <typename T>
using WlPtr = std::unique_ptr<T, ProxyDeleter>;

} // namespace pelorin::keeper_wayland
