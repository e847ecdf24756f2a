/*
 * Listens to the compositor's registry and binds each interface the keeper knows as it is
 * announced, at a version capped to what this code handles. Single objects are kept here, while
 * outputs and the first seat are passed on through the listener's callbacks. Nothing is bound
 * until registry events are dispatched after bind, so the accessors and offered() give useful
 * answers after that roundtrip.
 */
#include "platform/keeper_wayland/globals.h"

#include <algorithm>
#include <cstring>

namespace pelorin::keeper_wayland {

namespace {

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events the listeners have no handler for. With 4 wanted, an offer of 6 binds 4 and an
// offer of 3 binds 3.
template <typename T>
T* bind_global(wl_registry* r, uint32_t name, const wl_interface* interface, uint32_t offered,
               uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(r, name, interface, std::min(offered, wanted)));
}

} // namespace

bool Globals::bind(wl_display* display, Listener listener) {
    // Static because libwayland keeps the pointer to the table and does not copy it.
    static const wl_registry_listener listener_table = {on_global, on_global_remove};
    listener_ = std::move(listener);
    registry_.reset(wl_display_get_registry(display));
    if (!registry_) return false;
    wl_registry_add_listener(registry_.get(), &listener_table, this);
    return true;
}

void Globals::on_global(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
    auto& g = *static_cast<Globals*>(data);
    const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        g.compositor_.reset(bind_global<wl_compositor>(r, name, &wl_compositor_interface, version, 4));
    } else if (is(wl_shm_interface)) {
        g.shm_.reset(bind_global<wl_shm>(r, name, &wl_shm_interface, version, 1));
    } else if (is(xdg_wm_base_interface)) {
        g.wm_base_.reset(bind_global<xdg_wm_base>(r, name, &xdg_wm_base_interface, version, 2));
        // A client that leaves pings unanswered may be treated as hung by the compositor. The
        // handler needs no state, hence the null data.
        static const xdg_wm_base_listener ping = {
            [](void*, xdg_wm_base* b, uint32_t serial) { xdg_wm_base_pong(b, serial); }};
        xdg_wm_base_add_listener(g.wm_base_.get(), &ping, nullptr);
    } else if (is(zwlr_layer_shell_v1_interface)) {
        // Kept apart from the proxy so that callers can tell which requests they may send; the cap
        // has to stay equal to the version bound just below.
        g.layer_shell_version_ = std::min(version, 4u);
        g.layer_shell_.reset(
            bind_global<zwlr_layer_shell_v1>(r, name, &zwlr_layer_shell_v1_interface, version, 4));
    } else if (is(zwlr_input_inhibit_manager_v1_interface)) {
        g.inhibit_.reset(bind_global<zwlr_input_inhibit_manager_v1>(
            r, name, &zwlr_input_inhibit_manager_v1_interface, version, 1));
    } else if (is(ext_session_lock_manager_v1_interface)) {
        g.lock_manager_.reset(bind_global<ext_session_lock_manager_v1>(
            r, name, &ext_session_lock_manager_v1_interface, version, 1));
    } else if (is(zxdg_output_manager_v1_interface)) {
        g.xdg_output_.reset(
            bind_global<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 3));
    } else if (is(wp_viewporter_interface)) {
        g.viewporter_.reset(bind_global<wp_viewporter>(r, name, &wp_viewporter_interface, version, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        g.fractional_.reset(bind_global<wp_fractional_scale_manager_v1>(
            r, name, &wp_fractional_scale_manager_v1_interface, version, 1));
    } else if (is(zwlr_screencopy_manager_v1_interface)) {
        g.screencopy_.reset(bind_global<zwlr_screencopy_manager_v1>(
            r, name, &zwlr_screencopy_manager_v1_interface, version, 1));
    } else if (is(wl_output_interface)) {
        // Version 2 brings the scale and done.
        auto* o = bind_global<wl_output>(r, name, &wl_output_interface, version, 3);
        // No copy of the output is kept here, so the registry name is what ties this call to a
        // later output_removed.
        if (g.listener_.output_added) g.listener_.output_added(name, o);
    } else if (is(wl_seat_interface) && !g.seat_bound_) {
        // The first seat: the one whose keyboard and pointer the lock holds.
        g.seat_bound_ = true;
        auto* s = bind_global<wl_seat>(r, name, &wl_seat_interface, version, 5);
        if (g.listener_.seat_added) g.listener_.seat_added(s);
    }
}

// The registry reports the removal of globals of every kind here, so the receiver has to ignore
// names it was not given as outputs. The proxies held in this class are not reset.
void Globals::on_global_remove(void* data, wl_registry*, uint32_t name) {
    auto& g = *static_cast<Globals*>(data);
    if (g.listener_.output_removed) g.listener_.output_removed(name);
}

Offered Globals::offered() const {
    // The values are positional and must follow the order of Offered's fields.
    return {lock_manager_ != nullptr, inhibit_ != nullptr, layer_shell_ != nullptr, wm_base_ != nullptr};
}

} // namespace pelorin::keeper_wayland
