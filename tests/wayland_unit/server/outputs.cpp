// wl_output and xdg_output: each output's mode, scale and place, side by
// side from the left; outputs come and go at the test's word.
#include <algorithm>
#include <string>

#include <wayland-server-protocol.h>

#include "tests/wayland_unit/server/server.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace pelorin::test::wl {

namespace {

// Announces the outputs to clients and changes them while clients are bound. An Output keeps lists
// of the wl_output and xdg_output resources bound to it, and a resize sends the new state along
// those lists before the lock surfaces are configured again. A removed Output stays in
// server.outputs with a flag set, so an index means the same place there and in the record for
// good. A resource's user data is its Output, or null once that is removed, and the handlers check
// for this.
void release_request(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct wl_output_interface output_impl = {release_request};

// Names count from 1, so index 0 is TEST-1.
std::string output_name(const Output& o) { return "TEST-" + std::to_string(o.index + 1); }

void output_resource_gone(wl_resource* resource) {
    Output* o = output_from(resource);
    // After a removal the user data is null and the list has been cleared already, so there is
    // nothing to erase.
    if (o) std::erase(o->resources, resource);
}

void send_output(const Output& o, wl_resource* r) {
    const int version = wl_resource_get_version(r);
    wl_output_send_geometry(r, o.x, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "Pelorin", "test output",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    // The mode is in device pixels, whatever the scale, and the refresh rate is in millihertz:
    // 60000 is 60 Hz.
    wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, o.spec.width, o.spec.height,
                        60000);
    // An event newer than the version the client bound must not be sent, since the client has no
    // handler for it.
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, o.spec.scale);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(r, output_name(o).c_str());
        wl_output_send_description(r, "a test output");
    }
    // Sent last, as it tells the client that the set of changes is complete.
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
}

// A bind can still come in the second after a removal. The Output is still in the vector then, so
// data is valid and the bind is answered as usual.
void bind_output(wl_client* client, void* data, uint32_t version, uint32_t id) {
    auto* o = static_cast<Output*>(data);
    wl_resource* r = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &output_impl, o, output_resource_gone);
    o->resources.push_back(r);
    send_output(*o, r);
}

void xdg_destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct zxdg_output_v1_interface xdg_output_impl = {xdg_destroy};

void xdg_output_resource_gone(wl_resource* resource) {
    Output* o = output_from(resource);
    if (o) std::erase(o->xdg_resources, resource);
}

void send_xdg_output(const Output& o, wl_resource* r, wl_resource* output) {
    const int version = wl_resource_get_version(r);
    zxdg_output_v1_send_logical_position(r, o.x, 0);
    zxdg_output_v1_send_logical_size(r, o.logical_width(), o.logical_height());
    if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        zxdg_output_v1_send_name(r, output_name(o).c_str());
        zxdg_output_v1_send_description(r, "a test output");
    }
    // From version 3 wl_output.done ends the xdg_output's events too.
    if (version >= 3) {
        // The output is null when a resize calls this, and then no done is sent from here.
        if (output && wl_resource_get_version(output) >= WL_OUTPUT_DONE_SINCE_VERSION)
            wl_output_send_done(output);
    } else {
        zxdg_output_v1_send_done(r);
    }
}

void get_xdg_output(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* output) {
    wl_resource* r =
        wl_resource_create(client, &zxdg_output_v1_interface, wl_resource_get_version(manager), id);
    if (!r) return wl_client_post_no_memory(client);
    Output* o = output_from(output);
    // The handlers are set even with no output behind the object, so that the client can still
    // destroy it; it just gets no events.
    wl_resource_set_implementation(r, &xdg_output_impl, o, xdg_output_resource_gone);
    if (!o) return;
    o->xdg_resources.push_back(r);
    send_xdg_output(*o, r, output);
}

const struct zxdg_output_manager_v1_interface xdg_manager_impl = {xdg_destroy, get_xdg_output};

void bind_xdg_manager(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* r =
        wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &xdg_manager_impl, data, nullptr);
}

int destroy_global_later(void* data) {
    auto* o = static_cast<Output*>(data);
    wl_global_destroy(o->removed_global);
    o->removed_global = nullptr;
    return 0;
}

} // namespace

Output* output_from(wl_resource* resource) {
    return static_cast<Output*>(wl_resource_get_user_data(resource));
}

void add_output_global(Server& server, OutputSpec spec) {
    int x = 0;
    // The new output starts at the right edge of those still present. After two of logical width
    // 640 the third is at 1280; had the second been removed, it would be at 640.
    for (const auto& o : server.outputs)
        if (!o->removed) x = std::max(x, o->x + o->logical_width());
    const int index = static_cast<int>(server.outputs.size());
    auto o = std::make_unique<Output>(server, index, spec, x);
    // The global keeps a bare pointer to the Output, which stays good when the unique_ptr moves
    // into the vector.
    o->global = wl_global_create(server.display, &wl_output_interface, 4, o.get(), bind_output);
    server.outputs.push_back(std::move(o));
    server.update([&](Record& r) {
        OutputRecord rec;
        rec.width = spec.width;
        rec.height = spec.height;
        rec.scale = spec.scale;
        // Appended in step with server.outputs, so that one index serves both.
        r.outputs.push_back(rec);
    });
    server.note("-> output " + std::to_string(index) + " " + std::to_string(spec.width) + "x" +
                std::to_string(spec.height) + " scale " + std::to_string(spec.scale));
}

void remove_output_global(Server& server, int index) {
    if (index < 0 || index >= static_cast<int>(server.outputs.size())) return;
    Output& o = *server.outputs[index];
    // A second removal would hand a null global to libwayland, so it ends here.
    if (o.removed) return;
    o.removed = true;
    // The global goes from the registry now and for good a moment later, so
    // that a client binding it meanwhile does not fail.
    wl_global_remove(o.global);
    o.removed_global = o.global;
    o.global = nullptr;
    o.removal_timer = wl_event_loop_add_timer(server.loop, destroy_global_later, &o);
    wl_event_source_timer_update(o.removal_timer, 1000);
    // Bound wl_output objects stay valid, with no output behind them.
    for (wl_resource* r : o.resources) wl_resource_set_user_data(r, nullptr);
    for (wl_resource* r : o.xdg_resources) wl_resource_set_user_data(r, nullptr);
    o.resources.clear();
    o.xdg_resources.clear();
    server.update([&](Record& r) { r.outputs[index].removed = true; });
    server.note("-> output " + std::to_string(index) + " removed");
    // One output fewer may change what the lock is waiting for, so it is looked at again.
    check_locked(server);
}

void resize_output_global(Server& server, int index, int width, int height) {
    if (index < 0 || index >= static_cast<int>(server.outputs.size())) return;
    Output& o = *server.outputs[index];
    if (o.removed) return;
    // The new size is stored before anything is sent, because the senders below read it from the
    // Output. Its x and its neighbours' places do not change.
    o.spec.width = width;
    o.spec.height = height;
    server.update([&](Record& r) {
        r.outputs[index].width = width;
        r.outputs[index].height = height;
    });
    server.note("-> output " + std::to_string(index) + " mode " + std::to_string(width) + "x" +
                std::to_string(height));
    for (wl_resource* r : o.resources) send_output(o, r);
    // An xdg_output of version 3 ends with the wl_output.done just sent.
    for (wl_resource* r : o.xdg_resources) send_xdg_output(o, r, nullptr);
    reconfigure_lock_surfaces(server, o);
}

// A timer holds a bare pointer to its Output, so this has to run before the outputs are freed. It
// also removes timers that have fired, since their event source remains.
void release_outputs(Server& server) {
    for (auto& o : server.outputs) {
        if (o->removal_timer) wl_event_source_remove(o->removal_timer);
        o->removal_timer = nullptr;
    }
}

// The pointer turns into a bool: false when the global could not be made.
bool add_xdg_output_global(Server& server) {
    return wl_global_create(server.display, &zxdg_output_manager_v1_interface, 3, &server, bind_xdg_manager);
}

} // namespace pelorin::test::wl
