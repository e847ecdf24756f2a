// ext_session_lock_surface_v1: its configures and acks, and each commit of
// its wl_surface checked against them and copied for the test to read.
#include <algorithm>
#include <cstring>
#include <string>

#include <wayland-server-protocol.h>

#include "ext-session-lock-v1-server-protocol.h"
#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

// Follows a lock surface from its creation to its end. Each configure sent is queued with its
// size, an ack picks one of them, and a commit is checked against the acked size before its pixels
// are copied to the record and check_locked is called. The LockSurface belongs to its protocol
// resource and is freed in that resource's destroy callback. The links between it, its wl_surface
// and its lock are cleared when either surface goes, so code here tests them for null before use.
std::string on_output(const LockSurface& ls) {
    return "output=" + (ls.output ? std::to_string(ls.output->index) : std::string("gone"));
}

namespace {

LockSurface* lock_surface_from(wl_resource* r) {
    return static_cast<LockSurface*>(wl_resource_get_user_data(r));
}

void surface_destroy(wl_client*, wl_resource* resource) {
    LockSurface* ls = lock_surface_from(resource);
    // The note comes first, because destroying the resource runs lock_surface_resource_gone, which
    // frees ls.
    ls->server.note("lock_surface.destroy " + on_output(*ls));
    wl_resource_destroy(resource);
}

void ack_configure(wl_client*, wl_resource* resource, uint32_t serial) {
    LockSurface* ls = lock_surface_from(resource);
    Server& server = ls->server;
    server.note("ack_configure " + on_output(*ls) + " serial=" + std::to_string(serial));
    // This is only recorded; the ack is still handled below.
    if (ls->finished_answered) server.violation("ack_configure after finished was answered");
    auto it = std::find_if(ls->configures.begin(), ls->configures.end(),
                           [&](const LockSurface::Configure& c) { return c.serial == serial; });
    if (it == ls->configures.end()) {
        server.violation("ack_configure of serial " + std::to_string(serial) + ", not sent or already acked");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_INVALID_SERIAL,
                                      "bad serial");
    }
    // The size is taken before the erase, which invalidates the iterator.
    ls->acked_serial = serial;
    ls->acked_width = it->width;
    ls->acked_height = it->height;
    // An ack also retires every older configure: with 5, 7 and 9 waiting, an ack of 7 leaves only
    // 9, and a later ack of 5 is an error.
    ls->configures.erase(ls->configures.begin(), it + 1);
}

const struct ext_session_lock_surface_v1_interface lock_surface_impl = {surface_destroy, ack_configure};

// Runs both for the client's destroy request and when its connection ends, so all unlinking is
// done here and not in the request handler.
void lock_surface_resource_gone(wl_resource* resource) {
    LockSurface* ls = lock_surface_from(resource);
    Server& server = ls->server;
    if (ls->lock) std::erase(ls->lock->surfaces, ls);
    if (ls->surface) ls->surface->lock_surface = nullptr;
    // A timer still pending would call send_first_configure with a freed pointer.
    if (ls->configure_timer) wl_event_source_remove(ls->configure_timer);
    if (ls->output) server.update([&](Record& r) { r.outputs[ls->output->index].has_lock_surface = false; });
    // Takes back the ownership that make_lock_surface released; the object is freed on return,
    // after its last use above.
    std::unique_ptr<LockSurface> owned(ls);
}

// None for an output already gone: the client hears of it from the registry.
void send_configure(LockSurface& ls) {
    if (!ls.output) return;
    const int w = ls.output->logical_width();
    const int h = ls.output->logical_height();
    const uint32_t serial = ls.server.next_serial();
    ls.configures.push_back({serial, w, h});
    ext_session_lock_surface_v1_send_configure(ls.resource, serial, static_cast<uint32_t>(w),
                                               static_cast<uint32_t>(h));
    ls.server.note("-> configure " + on_output(ls) + " serial=" + std::to_string(serial) + " " +
                   std::to_string(w) + "x" + std::to_string(h));
}

int send_first_configure(void* data) {
    auto& ls = *static_cast<LockSurface*>(data);
    // The size is read only when the timer fires, so a resize during the wait is covered by this
    // one configure.
    ls.first_configure_held = false;
    send_configure(ls);
    return 0;
}

// The first drawn lock surface left, for a keyboard whose focus went.
wl_resource* other_drawn_surface(const Server& server) {
    if (!server.active_lock) return nullptr;
    for (const LockSurface* ls : server.active_lock->surfaces)
        if (ls->drawn && ls->surface) return ls->surface->resource;
    return nullptr;
}

// False means that a protocol error was posted and the commit must have no effect. The ack is
// checked first, as there is no size to compare with before it.
bool check_commit(LockSurface& ls) {
    Server& server = ls.server;
    Surface& s = *ls.surface;
    if (ls.finished_answered) server.violation("a lock surface committed after finished was answered");
    if (!ls.acked_serial) {
        server.violation("a lock surface committed before its first ack_configure");
        wl_resource_post_error(ls.resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_COMMIT_BEFORE_FIRST_ACK,
                               "no ack");
        return false;
    }
    if (!s.buffer) {
        server.violation("a lock surface committed with no buffer");
        wl_resource_post_error(ls.resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_NULL_BUFFER, "null buffer");
        return false;
    }
    // Sizes are compared in logical units: a 1280x960 buffer at scale 2 counts as 640x480.
    const int w = s.buffer_width / s.scale, h = s.buffer_height / s.scale;
    // The measure is the last size acked, not the last sent, so a client that has yet to ack a
    // resize may still draw at the old size.
    if (w != ls.acked_width || h != ls.acked_height) {
        server.violation("a lock surface committed at " + std::to_string(w) + "x" + std::to_string(h) +
                         ", configured " + std::to_string(ls.acked_width) + "x" +
                         std::to_string(ls.acked_height));
        wl_resource_post_error(ls.resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_DIMENSIONS_MISMATCH, "size");
        return false;
    }
    return true;
}

void copy_pixels(LockSurface& ls) {
    wl_shm_buffer* shm = wl_shm_buffer_get(ls.surface->buffer);
    // The lookup gives null for a buffer that is not shared memory; nothing is counted or copied
    // then, nor for an output already gone.
    if (!shm || !ls.output) return;
    const int w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    ls.server.update([&](Record& r) {
        OutputRecord& out = r.outputs[ls.output->index];
        ++out.lock_commits;
        const int64_t damaged = ls.surface->damaged_pixels;
        if (damaged == 0) ++out.undamaged_commits;
        // For 640x480 half is 153600 pixels: damage of 153599 counts as partial, 153600 does not.
        if (damaged > 0 && damaged < static_cast<int64_t>(w) * h / 2) ++out.partial_commits;
        out.shown.width = w;
        out.shown.height = h;
        out.shown.pixels.resize(static_cast<size_t>(w) * h);
        // The begin and end calls let libwayland handle the fault if the client has shrunk the
        // memory behind the buffer.
        wl_shm_buffer_begin_access(shm);
        const auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
        // Copied row by row, since the stride may be longer than the 4 bytes a pixel that the
        // record keeps.
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.shown.pixels[static_cast<size_t>(y) * w], data + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(w) * 4);
        wl_shm_buffer_end_access(shm);
    });
}

} // namespace

// The output may be null, when the client names one that was removed; the surface is then made but
// gets no configure.
void make_lock_surface(wl_client* client, uint32_t id, SessionLock& lock, Surface& s, Output* o) {
    Server& server = lock.server;
    wl_resource* r = wl_resource_create(client, &ext_session_lock_surface_v1_interface, 1, id);
    if (!r) return wl_client_post_no_memory(client);
    auto ls = std::make_unique<LockSurface>(server, r, &lock, &s, o);
    s.role = Role::LockSurface;
    s.lock_surface = ls.get();
    lock.surfaces.push_back(ls.get());
    if (o) server.update([&](Record& rec) { rec.outputs[o->index].has_lock_surface = true; });
    wl_resource_set_implementation(r, &lock_surface_impl, ls.get(), lock_surface_resource_gone);
    // From here the resource owns the object, and lock_surface_resource_gone frees it.
    LockSurface& made = *ls.release();
    const auto delay = server.options.first_configure_delay;
    // A delay of 0 cannot go through the timer, because a timeout of 0 disarms it.
    if (delay.count() == 0) return send_configure(made);
    made.first_configure_held = true;
    made.configure_timer = wl_event_loop_add_timer(server.loop, send_first_configure, &made);
    wl_event_source_timer_update(made.configure_timer, static_cast<int>(delay.count()));
}

void commit_lock_surface(LockSurface& ls) {
    // A commit that fails the check leaves the record and the drawn flag as they were.
    if (!ls.surface || !check_commit(ls)) return;
    copy_pixels(ls);
    if (!ls.drawn) {
        ls.drawn = true;
        ls.server.note("first commit " + on_output(ls) + " " + std::to_string(ls.surface->buffer_width) +
                       "x" + std::to_string(ls.surface->buffer_height) + " scale " +
                       std::to_string(ls.surface->scale));
        // Only an unclaimed focus is taken, so surfaces drawn later do not steal the keys.
        if (!ls.server.seat.keyboard_focus) focus_keyboard(ls.server, ls.surface->resource);
    }
    check_locked(ls.server);
}

void lock_surface_gone(Surface& surface) {
    if (!surface.lock_surface) return;
    surface.lock_surface->surface = nullptr;
    surface.lock_surface = nullptr;
    Server& server = surface.server;
    if (server.seat.keyboard_focus != surface.resource) return;
    // No leave for a surface the client destroyed; the keys go on elsewhere.
    server.seat.keyboard_focus = nullptr;
    // With no drawn surface left this passes null, and the keyboard has no focus.
    focus_keyboard(server, other_drawn_surface(server));
}

void reconfigure_lock_surfaces(Server& server, const Output& output) {
    if (!server.active_lock) return;
    for (LockSurface* ls : server.active_lock->surfaces)
        if (ls->output == &output && !ls->first_configure_held) send_configure(*ls);
}

// Null when there is no active lock, or when no surface of it is on that output.
LockSurface* lock_surface_on(Server& server, int output) {
    if (!server.active_lock) return nullptr;
    for (LockSurface* ls : server.active_lock->surfaces)
        if (ls->output && ls->output->index == output) return ls;
    return nullptr;
}

} // namespace pelorin::test::wl
