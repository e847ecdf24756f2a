// wl_compositor: surfaces with their double-buffered state (buffer, scale,
// damage, frame callbacks), and regions, which nothing here reads.
#include <algorithm>

#include <wayland-server-protocol.h>

#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

namespace {

// Collects each surface's changes in a pending state and applies them on commit. surface_commit
// moves the buffer and scale over, works out the damaged pixels and passes a lock surface on to
// commit_lock_surface. Frame callbacks of all surfaces share server.frames, where they wait for a
// commit to mark them and for send_frame_callbacks to answer them. A surface belongs to its
// resource, and surface_gone undoes the links to it before freeing it.
void destroy_request(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

void region_add(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
// region_add stands for both add and subtract, which take the same arguments.
const struct wl_region_interface region_impl = {destroy_request, region_add, region_add};

void on_buffer_gone(wl_listener* listener, void*) {
    // The cast holds only while listener is the first member of BufferWatch.
    auto* watch = reinterpret_cast<BufferWatch*>(listener);
    *watch->slot = nullptr;
    wl_list_remove(&listener->link);
    // wl_list_remove leaves the link's pointers null; linking it to itself lets watch_buffer and
    // surface_gone remove it again.
    wl_list_init(&listener->link);
}

// Follows the buffer now in *slot, so that its destruction nulls the pointer instead of leaving it
// dangling. The link must have been initialised, as create_surface does, and the slot must keep
// its address while watched.
void watch_buffer(BufferWatch& watch, wl_resource** slot) {
    wl_list_remove(&watch.listener.link);
    wl_list_init(&watch.listener.link);
    watch.slot = slot;
    if (!*slot) return;
    watch.listener.notify = on_buffer_gone;
    wl_resource_add_destroy_listener(*slot, &watch.listener);
}

void surface_attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    Surface* s = surface_from(resource);
    s->pending.attached = true;
    s->pending.buffer = buffer;
    // Attaching null does not count, so a surface that only had that can still be new to
    // get_lock_surface.
    if (buffer) s->ever_attached = true;
    watch_buffer(s->pending_watch, &s->pending.buffer);
}

void surface_damage(wl_client*, wl_resource* resource, int32_t x, int32_t y, int32_t w, int32_t h) {
    surface_from(resource)->pending.damage.push_back({x, y, w, h, false});
}

void buffer_damage(wl_client*, wl_resource* resource, int32_t x, int32_t y, int32_t w, int32_t h) {
    surface_from(resource)->pending.damage.push_back({x, y, w, h, true});
}

// The buffer's pixels the damage names, overlaps counted once per rectangle.
int64_t damaged_pixels(const Surface& s) {
    int64_t total = 0;
    for (const Damage& d : s.pending.damage) {
        // Surface damage is multiplied by the scale, buffer damage is not. At scale 2, a surface
        // rectangle at 10,10 of 20x20 runs from 20 to 60 on both axes and gives 1600 pixels, if
        // the buffer is large enough.
        const int64_t k = d.in_buffer ? 1 : s.scale;
        const int64_t x0 = std::clamp<int64_t>(d.x * k, 0, s.buffer_width);
        const int64_t y0 = std::clamp<int64_t>(d.y * k, 0, s.buffer_height);
        // The sum is made in 64 bits because clients may send a width of INT32_MAX to mean
        // everything; clamping then cuts it to the buffer.
        const int64_t x1 = std::clamp<int64_t>((static_cast<int64_t>(d.x) + d.width) * k, 0, s.buffer_width);
        const int64_t y1 =
            std::clamp<int64_t>((static_cast<int64_t>(d.y) + d.height) * k, 0, s.buffer_height);
        total += (x1 - x0) * (y1 - y0);
    }
    // Overlapping rectangles are added in full, so the sum is capped: two that each cover a
    // 100x100 buffer add up to 20000 and give 10000.
    return std::min<int64_t>(total, static_cast<int64_t>(s.buffer_width) * s.buffer_height);
}

void callback_gone(wl_resource* resource) {
    auto* s = static_cast<Server*>(wl_resource_get_user_data(resource));
    std::erase_if(s->frames, [&](const FrameCallback& f) { return f.resource == resource; });
}

void surface_frame(wl_client* client, wl_resource* resource, uint32_t id) {
    Surface* s = surface_from(resource);
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    if (!callback) return wl_client_post_no_memory(client);
    // The user data is the server, not the surface, because a callback can outlive its surface.
    wl_resource_set_implementation(callback, nullptr, &s->server, callback_gone);
    s->server.frames.push_back({callback, s, false});
}

void set_region(wl_client*, wl_resource*, wl_resource*) {}

// Takes the committed buffer's size, pixels and format as wl_shm has them.
bool take_buffer(Surface& s) {
    // With no buffer the commit goes on and the size stays as it is; surface_commit has already
    // zeroed it if null was attached.
    if (!s.buffer) return true;
    wl_shm_buffer* shm = wl_shm_buffer_get(s.buffer);
    if (!shm) {
        s.server.violation("a buffer that is not wl_shm's");
        return false;
    }
    s.buffer_width = wl_shm_buffer_get_width(shm);
    s.buffer_height = wl_shm_buffer_get_height(shm);
    return true;
}

void surface_commit(wl_client*, wl_resource* resource) {
    Surface* s = surface_from(resource);
    if (s->pending.attached) {
        s->buffer = s->pending.buffer;
        s->pending.buffer = nullptr;
        watch_buffer(s->committed_watch, &s->buffer);
        // pending.buffer is null by now, so this only takes the pending watch off the buffer that
        // the committed watch follows.
        watch_buffer(s->pending_watch, &s->pending.buffer);
        if (!s->buffer) s->buffer_width = s->buffer_height = 0;
    }
    // Set before damaged_pixels runs, which must use the scale of this commit.
    s->scale = s->pending.scale;
    // Worked out before attached is reset: a commit that attaches nothing must not release the old
    // buffer a second time.
    const bool new_buffer = s->pending.attached && s->buffer;
    s->pending.attached = false;
    if (!take_buffer(*s)) return;
    s->ever_committed = true;
    // Marks the callbacks asked for up to this commit; one asked for later waits for the surface's
    // next commit.
    for (auto& f : s->server.frames)
        if (f.surface == s) f.committed = true;
    s->damaged_pixels = damaged_pixels(*s);
    s->pending.damage.clear();
    // Comes after size, scale and damage are up to date, and before the release, after which the
    // client may overwrite the pixels.
    if (s->role == Role::LockSurface && s->lock_surface) commit_lock_surface(*s->lock_surface);
    // Read at once, as wlroots reads wl_shm buffers: the client may reuse it.
    if (new_buffer && s->buffer) wl_buffer_send_release(s->buffer);
}

void surface_set_buffer_transform(wl_client*, wl_resource*, int32_t) {}

void surface_set_buffer_scale(wl_client*, wl_resource* resource, int32_t scale) {
    if (scale < 1) return wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SCALE, "scale < 1");
    surface_from(resource)->pending.scale = scale;
}

const struct wl_surface_interface surface_impl = {
    destroy_request,
    surface_attach,
    surface_damage,
    surface_frame,
    set_region,
    set_region,
    surface_commit,
    surface_set_buffer_transform,
    surface_set_buffer_scale,
    buffer_damage,
    nullptr, // offset: version 5, not offered
};

void surface_gone(wl_resource* resource) {
    Surface* s = surface_from(resource);
    Server& server = s->server;
    lock_surface_gone(*s);
    surface_gone_from_seat(server, resource);
    // Collected first and destroyed after the loop, because destroying a callback runs
    // callback_gone, which erases from server.frames. Callbacks already committed stay, with no
    // surface, and are still answered.
    std::vector<wl_resource*> unsent;
    for (auto& f : server.frames) {
        if (f.surface != s) continue;
        f.surface = nullptr;
        if (!f.committed) unsent.push_back(f.resource);
    }
    for (wl_resource* r : unsent) wl_resource_destroy(r);
    // The links sit inside the Surface, so they must leave the buffers' listener lists before it
    // is freed.
    wl_list_remove(&s->pending_watch.listener.link);
    wl_list_remove(&s->committed_watch.listener.link);
    std::erase(server.surfaces, s);
    std::unique_ptr<Surface> owned(s);
}

void create_surface(wl_client* client, wl_resource* resource, uint32_t id) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(resource));
    wl_resource* r = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    if (!r) return wl_client_post_no_memory(client);
    auto s = std::make_unique<Surface>(server, r);
    // watch_buffer and surface_gone remove these links unconditionally, so they must be valid even
    // if no buffer is ever attached.
    wl_list_init(&s->pending_watch.listener.link);
    wl_list_init(&s->committed_watch.listener.link);
    server.surfaces.push_back(s.get());
    wl_resource_set_implementation(r, &surface_impl, s.release(), surface_gone);
}

void create_region(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_region_interface, 1, id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &region_impl, nullptr, nullptr);
}

const struct wl_compositor_interface compositor_impl = {create_surface, create_region};

void bind_compositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &compositor_impl, data, nullptr);
}

} // namespace

Surface* surface_from(wl_resource* resource) {
    return static_cast<Surface*>(wl_resource_get_user_data(resource));
}

void send_frame_callbacks(Server& server) {
    // Copied out first, since each wl_resource_destroy below erases its entry from server.frames
    // through callback_gone. Uncommitted callbacks stay for a later call.
    std::vector<wl_resource*> due;
    for (const auto& f : server.frames)
        if (f.committed) due.push_back(f.resource);
    const uint32_t now = server.now_ms();
    for (wl_resource* r : due) {
        wl_callback_send_done(r, now);
        wl_resource_destroy(r);
    }
}

// Offering more than version 4 would let a client call the null offset entry in surface_impl.
bool add_compositor_global(Server& server) {
    return wl_global_create(server.display, &wl_compositor_interface, 4, &server, bind_compositor) != nullptr;
}

} // namespace pelorin::test::wl
