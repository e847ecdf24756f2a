// ext_session_lock_manager_v1 and the lock it makes, as a compositor keeps
// them, with their rules checked: each broken rule is recorded, and where
// the protocol names an error the client gets it, as a real compositor
// would send it. The lock surfaces are lock_surface.cpp's.
#include <algorithm>
#include <string>

#include <wayland-server-protocol.h>

#include "ext-session-lock-v1-server-protocol.h"
#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

namespace {

// Answers a client's requests to lock the session and keeps the server's one active lock in step
// with the record. A lock request makes a SessionLock owned by its resource, which is either told
// finished at once or becomes active. An active lock is told locked straight away or when the
// outputs are drawn, as the options say. Later requests are judged by locked_sent and
// finished_sent, and the resource's destroy handler frees the lock however it ends.
SessionLock* lock_from(wl_resource* r) { return static_cast<SessionLock*>(wl_resource_get_user_data(r)); }
void send_locked(SessionLock& lock) {
    // Neither flag is ever cleared here, so repeated calls send one event, and a lock told
    // finished is not told locked afterwards.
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
    // Only the lock that held the session gives up the place: a second lock refused while the
    // first is active must leave active_lock alone.
    if (held) lock.server.active_lock = nullptr;
}

// A removed output is passed over, so it cannot hold back `locked`; with no output left the answer
// is true. With outputs 0 and 1 present and only 0 drawn, the loop stops at 1 with false.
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

// May be called again after any change: send_locked sends its event once, and without an active
// lock nothing happens.
void check_locked(Server& server) {
    SessionLock* lock = server.active_lock;
    if (lock && server.options.locked_when == LockedWhen::EveryOutputDrawn &&
        every_output_drawn(server, *lock))
        send_locked(*lock);
}

namespace {

// A surface for the lock must be new: no role, no buffer ever attached.
bool check_new_surface(wl_resource* lock_resource, Surface& s) {
    if (s.role != Role::None) {
        s.server.violation("get_lock_surface of a surface with a role");
        wl_resource_post_error(lock_resource, EXT_SESSION_LOCK_V1_ERROR_ROLE, "the surface has a role");
        return false;
    }
    // Either flag is enough: a buffer attached counts before any commit, and a commit counts with
    // no buffer attached.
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
    // o may be null for an output that is gone; the duplicate check is then skipped and
    // make_lock_surface gets the null.
    server.note("get_lock_surface output=" + (o ? std::to_string(o->index) : std::string("gone")));
    // Recorded without a protocol error, and the request goes on, since the client may have sent
    // it before it read `finished`.
    if (lock->finished_sent) server.violation("get_lock_surface after finished");
    if (!check_new_surface(resource, *s)) return;
    const bool duplicate = o && std::any_of(lock->surfaces.begin(), lock->surfaces.end(),
                                            [&](const LockSurface* ls) { return ls->output == o; });
    if (duplicate) {
        server.violation("a second lock surface on output " + std::to_string(o->index));
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_DUPLICATE_OUTPUT,
                                      "duplicate output");
    }
    make_lock_surface(client, id, *lock, *s, o);
}

// The lock's end by the client's request; after `finished`, its answer.
// The client draws and acks continually, so what it sent before it read
// `finished` may come after it: only what comes after its answer is late.
void answer(SessionLock& lock) {
    // Must be set before the resource is destroyed: lock_resource_gone tells a requested end from
    // a client's death by it.
    lock.destroyed_by_request = true;
    if (!lock.finished_sent) return;
    for (LockSurface* ls : lock.surfaces) ls->finished_answered = true;
}

void lock_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_from(resource);
    lock->server.note("lock.destroy");
    // A lock not yet locked may be destroyed, and so may one already finished. After the error
    // destroyed_by_request is still false, so when the client is torn down the lock counts as
    // client_gone_while_locked.
    if (lock->locked_sent && !lock->finished_sent) {
        lock->server.violation("lock.destroy after locked: only unlock_and_destroy may end it");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_DESTROY, "locked");
    }
    answer(*lock);
    // Runs lock_resource_gone, which frees the lock: nothing may touch it after this.
    wl_resource_destroy(resource);
}

void unlock_and_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_from(resource);
    Server& server = lock->server;
    server.note("unlock_and_destroy");
    // locked_sent stays true after `finished`, so a lock that once held may be answered this way;
    // one refused from the start gets the error.
    if (!lock->locked_sent) {
        server.violation("unlock_and_destroy before locked");
        return wl_resource_post_error(resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_UNLOCK, "never locked");
    }
    // After `finished` the session's state is already settled by send_finished, so the request is
    // then only an answer and unlocked_by_client is not set.
    if (!lock->finished_sent) {
        bool allowed = false;
        server.update([&](Record& r) {
            allowed = r.lock.unlock_allowed;
            r.lock.session_locked = false;
            r.lock.unlocked_by_client = true;
        });
        // An unlock that comes too early is recorded as a violation but still carried out, with no
        // error to the client.
        if (!allowed) server.violation("unlock_and_destroy before the right password was typed");
        if (server.active_lock == lock) server.active_lock = nullptr;
    }
    answer(*lock);
    wl_resource_destroy(resource);
}

// The order is that of the protocol's requests. The first and last handlers have the same
// signature, so swapping them would still compile.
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
    // Lock surfaces can outlive their lock, so their pointers to it are cleared before it is
    // freed.
    for (LockSurface* ls : lock->surfaces) ls->lock = nullptr;
    // Frees the place but not session_locked: after a client's death the next lock request is
    // accepted while the session still counts as locked.
    if (server.active_lock == lock) server.active_lock = nullptr;
    // Takes back the ownership manager_lock released, and deletes the lock on return.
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
    // Counted before the refusal below, so refused locks are in locks_requested too.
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

} // namespace

// send_finished clears active_lock itself, so a second call finds no lock and does nothing.
void finish_active_lock(Server& server) {
    if (server.active_lock) send_finished(*server.active_lock);
}

bool add_session_lock_global(Server& server) {
    return wl_global_create(server.display, &ext_session_lock_manager_v1_interface, 1, &server, bind_manager);
}

} // namespace pelorin::test::wl
