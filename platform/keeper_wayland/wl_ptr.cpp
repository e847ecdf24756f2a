/*
 * Gives each proxy type its own way to be destroyed, as overloads of one name that ProxyDeleter
 * picks by pointer type. Most forward straight to the generated destroy function; those at the end
 * first check the version the object was bound with.
 */
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

namespace {

// The generated types are opaque handles to a wl_proxy, so this cast lets the generic wl_proxy
// calls take them.
template <typename T>
wl_proxy* proxy(T* p) {
    return reinterpret_cast<wl_proxy*>(p);
}

} // namespace

void destroy_proxy(ext_session_lock_manager_v1* p) { ext_session_lock_manager_v1_destroy(p); }
void destroy_proxy(ext_session_lock_surface_v1* p) { ext_session_lock_surface_v1_destroy(p); }
void destroy_proxy(wl_buffer* p) { wl_buffer_destroy(p); }
// wl_callback has no destructor request: only the client's proxy goes, and a done event still on
// its way is dropped. That is how a pending frame callback is cancelled.
void destroy_proxy(wl_callback* p) { wl_callback_destroy(p); }
void destroy_proxy(wl_compositor* p) { wl_compositor_destroy(p); }
void destroy_proxy(wl_registry* p) { wl_registry_destroy(p); }
void destroy_proxy(wl_shm* p) { wl_shm_destroy(p); }
void destroy_proxy(wl_surface* p) { wl_surface_destroy(p); }
void destroy_proxy(wp_fractional_scale_manager_v1* p) { wp_fractional_scale_manager_v1_destroy(p); }
void destroy_proxy(wp_fractional_scale_v1* p) { wp_fractional_scale_v1_destroy(p); }
void destroy_proxy(wp_viewport* p) { wp_viewport_destroy(p); }
void destroy_proxy(wp_viewporter* p) { wp_viewporter_destroy(p); }
// Must come after the destruction of its xdg_toplevel; the reverse order is a protocol error.
void destroy_proxy(xdg_surface* p) { xdg_surface_destroy(p); }
void destroy_proxy(xdg_toplevel* p) { xdg_toplevel_destroy(p); }
// The protocol wants every xdg_surface made from it destroyed first.
void destroy_proxy(xdg_wm_base* p) { xdg_wm_base_destroy(p); }
void destroy_proxy(zwlr_input_inhibit_manager_v1* p) { zwlr_input_inhibit_manager_v1_destroy(p); }
void destroy_proxy(zwlr_input_inhibitor_v1* p) { zwlr_input_inhibitor_v1_destroy(p); }
void destroy_proxy(zwlr_layer_surface_v1* p) { zwlr_layer_surface_v1_destroy(p); }
void destroy_proxy(zwlr_screencopy_manager_v1* p) { zwlr_screencopy_manager_v1_destroy(p); }
void destroy_proxy(zwlr_screencopy_frame_v1* p) { zwlr_screencopy_frame_v1_destroy(p); }
void destroy_proxy(zxdg_output_manager_v1* p) { zxdg_output_manager_v1_destroy(p); }
void destroy_proxy(zxdg_output_v1* p) { zxdg_output_v1_destroy(p); }

// The release requests came with later versions; before them the proxy
// alone goes.
void destroy_proxy(wl_output* p) {
    // Sending a request newer than the bound version is a protocol error. Release came with
    // version 3, so an output bound at 2 only loses its client-side proxy.
    if (wl_output_get_version(p) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(p);
    else
        wl_output_destroy(p);
}
void destroy_proxy(wl_seat* p) {
    if (wl_seat_get_version(p) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(p);
    else
        wl_seat_destroy(p);
}
void destroy_proxy(wl_pointer* p) {
    if (wl_pointer_get_version(p) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(p);
    else
        wl_pointer_destroy(p);
}
void destroy_proxy(wl_keyboard* p) {
    if (wl_keyboard_get_version(p) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(p);
    else
        wl_keyboard_destroy(p);
}
void destroy_proxy(zwlr_layer_shell_v1* p) {
    // The destroy request exists from version 3. The generated function would send it at any
    // version, so versions 1 and 2 use wl_proxy_destroy, which sends nothing.
    if (wl_proxy_get_version(proxy(p)) >= 3)
        zwlr_layer_shell_v1_destroy(p);
    else
        wl_proxy_destroy(proxy(p));
}

} // namespace pelorin::keeper_wayland
