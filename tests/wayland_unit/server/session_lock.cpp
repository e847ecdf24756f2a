// ext_session_lock_manager_v1 as a compositor keeps it, with its rules
// checked: each broken rule is recorded, and where the protocol names an
// error the client gets it, as a real compositor would send it.
#include <algorithm>
#include <cstring>
#include <string>

#include <wayland-server-protocol.h>

#include "ext-session-lock-v1-server-protocol.h"
#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

namespace {

std::string on_output(const LockSurface& ls) {
    return "output=" + (ls.output ? std::to_string(ls.output->index) : std::string("gone"));
}

SessionLock* lock_from(wl_resource* r) { return static_cast<SessionLock*>(wl_resource_get_user_data(r)); }
LockSurface* lock_surface_from(wl_resource* r) {
    return static_cast<LockSurface*>(wl_resource_get_user_data(r));
}

void send_locked(SessionLock& lock) {
    if (lock.locked_sent || lock.finished_sent) return;
    lock.locked_sent = true;
    ext_session_lock_v1_send_locked(lock.resource);
    lock.server.update([](Record& r) {
        r.lock.locked_sent = true;
        r.lock.session_locked = true;
    });
    lock.server.note("-> locked");
}

void send_finished(SessionLock& lock) {
    if (lock.finished_sent) return;
    lock.finished_sent = true;
    ext_session_lock_v1_send_finished(lock.resource);
    // The compositor ends the lock it holds: the session is its own again.
    // A lock refused leaves the session as it was.
    const bool held = lock.server.active_lock == &lock;
    lock.server.update([&](Record& r) {
        r.lock.finished_sent = true;
        if (held) r.lock.session_locked = false;
    });
    lock.server.note("-> finished");
    if (held) lock.server.active_lock = nullptr;
}

bool every_output_drawn(const Server& server, const SessionLock& lock) {
    for (const auto& o : server.outputs) {
        if (o->removed) continue;
        const bool drawn =
            std::any_of(lock.surfaces.begin(), lock.surfaces.end(),
                        [&](const LockSurface* ls) { return ls->output == o.get() && ls->drawn; });
        if (!drawn) return false;
    }
    return true;
}

} // namespace

void check_locked(Server& server) {
    SessionLock* lock = server.active_lock;
    if (lock && server.options.locked_when == LockedWhen::EveryOutputDrawn &&
        every_output_drawn(server, *lock))
        send_locked(*lock);
}

namespace {

void surface_destroy(wl_client*, wl_resource* resource) {
    LockSurface* ls = lock_surface_from(resource);
    ls->server.note("lock_surface.destroy " + on_output(*ls));
    wl_resource_destroy(resource);
}

void ack_configure(wl_client*, wl_resource* resource, uint32_t serial) {
    LockSurface* ls = lock_surface_from(resource);
    Server& server = ls->server;
    server.note("ack_configure " + on_output(*ls) + " serial=" + std::to_string(serial));
    if (ls->finished_answered) server.violation("ack_configure after finished");
    auto it = std::find_if(ls->configures.begin(), ls->configures.end(),
                           [&](const LockSurface::Configure& c) { return c.serial == serial; });
    if (it == ls->configures.end()) {
        server.violation("ack_configure of serial " + std::to_string(serial) + ", not sent or already acked");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_INVALID_SERIAL,
                                      "bad serial");
    }
    ls->acked_serial = serial;
    ls->acked_width = it->width;
    ls->acked_height = it->height;
    ls->configures.erase(ls->configures.begin(), it + 1);
}

const struct ext_session_lock_surface_v1_interface lock_surface_impl = {surface_destroy, ack_configure};

void lock_surface_resource_gone(wl_resource* resource) {
    LockSurface* ls = lock_surface_from(resource);
    Server& server = ls->server;
    if (ls->lock) std::erase(ls->lock->surfaces, ls);
    if (ls->surface) ls->surface->lock_surface = nullptr;
    if (ls->configure_timer) wl_event_source_remove(ls->configure_timer);
    if (ls->output) server.update([&](Record& r) { r.outputs[ls->output->index].has_lock_surface = false; });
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
    ls.first_configure_held = false;
    send_configure(ls);
    return 0;
}

// A surface for the lock must be new: no role, no buffer ever attached.
bool check_new_surface(wl_resource* lock_resource, Surface& s) {
    if (s.role != Role::None) {
        s.server.violation("get_lock_surface of a surface with a role");
        wl_resource_post_error(lock_resource, EXT_SESSION_LOCK_V1_ERROR_ROLE, "the surface has a role");
        return false;
    }
    if (s.ever_attached || s.ever_committed) {
        s.server.violation("get_lock_surface of a surface with a buffer attached or committed");
        wl_resource_post_error(lock_resource, EXT_SESSION_LOCK_V1_ERROR_ALREADY_CONSTRUCTED, "not new");
        return false;
    }
    return true;
}

void get_lock_surface(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surface,
                      wl_resource* output) {
    SessionLock* lock = lock_from(resource);
    Server& server = lock->server;
    Surface* s = surface_from(surface);
    Output* o = output_from(output);
    server.note("get_lock_surface output=" + (o ? std::to_string(o->index) : std::string("gone")));
    if (lock->finished_sent) server.violation("get_lock_surface after finished");
    if (!check_new_surface(resource, *s)) return;
    const bool duplicate = o && std::any_of(lock->surfaces.begin(), lock->surfaces.end(),
                                            [&](const LockSurface* ls) { return ls->output == o; });
    if (duplicate) {
        server.violation("a second lock surface on output " + std::to_string(o->index));
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_DUPLICATE_OUTPUT,
                                      "duplicate output");
    }
    wl_resource* r = wl_resource_create(client, &ext_session_lock_surface_v1_interface, 1, id);
    if (!r) return wl_client_post_no_memory(client);
    auto ls = std::make_unique<LockSurface>(server, r, lock, s, o);
    s->role = Role::LockSurface;
    s->lock_surface = ls.get();
    lock->surfaces.push_back(ls.get());
    if (o) server.update([&](Record& rec) { rec.outputs[o->index].has_lock_surface = true; });
    wl_resource_set_implementation(r, &lock_surface_impl, ls.get(), lock_surface_resource_gone);
    LockSurface& made = *ls.release();
    const auto delay = server.options.first_configure_delay;
    if (delay.count() == 0) return send_configure(made);
    made.first_configure_held = true;
    made.configure_timer = wl_event_loop_add_timer(server.loop, send_first_configure, &made);
    wl_event_source_timer_update(made.configure_timer, static_cast<int>(delay.count()));
}

// The lock's end by the client's request; after `finished`, its answer.
// The client draws and acks continually, so what it sent before it read
// `finished` may come after it: only what comes after its answer is late.
void answer(SessionLock& lock) {
    lock.destroyed_by_request = true;
    if (!lock.finished_sent) return;
    for (LockSurface* ls : lock.surfaces) ls->finished_answered = true;
}

void lock_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_from(resource);
    lock->server.note("lock.destroy");
    if (lock->locked_sent && !lock->finished_sent) {
        lock->server.violation("lock.destroy after locked: only unlock_and_destroy may end it");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_DESTROY, "locked");
    }
    answer(*lock);
    wl_resource_destroy(resource);
}

void unlock_and_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_from(resource);
    Server& server = lock->server;
    server.note("unlock_and_destroy");
    if (!lock->locked_sent) {
        server.violation("unlock_and_destroy before locked");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_UNLOCK, "never locked");
    }
    if (!lock->finished_sent) {
        bool allowed = false;
        server.update([&](Record& r) {
            allowed = r.lock.unlock_allowed;
            r.lock.session_locked = false;
            r.lock.unlocked_by_client = true;
        });
        if (!allowed) server.violation("unlock_and_destroy before the right password was typed");
        if (server.active_lock == lock) server.active_lock = nullptr;
    }
    answer(*lock);
    wl_resource_destroy(resource);
}

const struct ext_session_lock_v1_interface lock_impl = {lock_destroy, get_lock_surface, unlock_and_destroy};

void lock_resource_gone(wl_resource* resource) {
    SessionLock* lock = lock_from(resource);
    Server& server = lock->server;
    if (!lock->destroyed_by_request && lock->locked_sent && !lock->finished_sent) {
        // The client died holding the lock: the session stays locked, and a
        // new client may take the lock over.
        server.update([](Record& r) { r.lock.client_gone_while_locked = true; });
        server.note("client gone while locked: the session stays locked");
    }
    for (LockSurface* ls : lock->surfaces) ls->lock = nullptr;
    if (server.active_lock == lock) server.active_lock = nullptr;
    std::unique_ptr<SessionLock> owned(lock);
}

void manager_destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

void manager_lock(wl_client* client, wl_resource* resource, uint32_t id) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(resource));
    wl_resource* r = wl_resource_create(client, &ext_session_lock_v1_interface, 1, id);
    if (!r) return wl_client_post_no_memory(client);
    auto lock = std::make_unique<SessionLock>(server, r);
    SessionLock& l = *lock;
    wl_resource_set_implementation(r, &lock_impl, lock.release(), lock_resource_gone);
    server.update([](Record& rec) { ++rec.lock.locks_requested; });
    server.note("lock");
    if (server.options.refuse_locks || server.active_lock) return send_finished(l);
    server.active_lock = &l;
    if (server.options.locked_when == LockedWhen::AtOnce) send_locked(l);
}

const struct ext_session_lock_manager_v1_interface manager_impl = {manager_destroy, manager_lock};

void bind_manager(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* r =
        wl_resource_create(client, &ext_session_lock_manager_v1_interface, static_cast<int>(version), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &manager_impl, data, nullptr);
}

// The first drawn lock surface left, for a keyboard whose focus went.
wl_resource* other_drawn_surface(const Server& server) {
    if (!server.active_lock) return nullptr;
    for (const LockSurface* ls : server.active_lock->surfaces)
        if (ls->drawn && ls->surface) return ls->surface->resource;
    return nullptr;
}

bool check_commit(LockSurface& ls) {
    Server& server = ls.server;
    Surface& s = *ls.surface;
    if (ls.finished_answered) server.violation("a lock surface committed after finished");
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
    const int w = s.buffer_width / s.scale, h = s.buffer_height / s.scale;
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
    if (!shm || !ls.output) return;
    const int w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    ls.server.update([&](Record& r) {
        OutputRecord& out = r.outputs[ls.output->index];
        ++out.lock_commits;
        const int64_t damaged = ls.surface->damaged_pixels;
        if (damaged == 0) ++out.undamaged_commits;
        if (damaged > 0 && damaged < static_cast<int64_t>(w) * h / 2) ++out.partial_commits;
        out.shown.width = w;
        out.shown.height = h;
        out.shown.pixels.resize(static_cast<size_t>(w) * h);
        wl_shm_buffer_begin_access(shm);
        const auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.shown.pixels[static_cast<size_t>(y) * w], data + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(w) * 4);
        wl_shm_buffer_end_access(shm);
    });
}

} // namespace

void commit_lock_surface(LockSurface& ls) {
    if (!ls.surface || !check_commit(ls)) return;
    copy_pixels(ls);
    if (!ls.drawn) {
        ls.drawn = true;
        ls.server.note("first commit " + on_output(ls) + " " + std::to_string(ls.surface->buffer_width) +
                       "x" + std::to_string(ls.surface->buffer_height) + " scale " +
                       std::to_string(ls.surface->scale));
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
    focus_keyboard(server, other_drawn_surface(server));
}

void reconfigure_lock_surfaces(Server& server, const Output& output) {
    if (!server.active_lock) return;
    for (LockSurface* ls : server.active_lock->surfaces)
        if (ls->output == &output && !ls->first_configure_held) send_configure(*ls);
}

LockSurface* lock_surface_on(Server& server, int output) {
    if (!server.active_lock) return nullptr;
    for (LockSurface* ls : server.active_lock->surfaces)
        if (ls->output && ls->output->index == output) return ls;
    return nullptr;
}

void finish_active_lock(Server& server) {
    if (server.active_lock) send_finished(*server.active_lock);
}

bool add_session_lock_global(Server& server) {
    return wl_global_create(server.display, &ext_session_lock_manager_v1_interface, 1, &server, bind_manager);
}

} // namespace pelorin::test::wl
