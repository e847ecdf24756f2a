// The fixture's own client: plain libwayland-client calls, one step at a
// time, so that a test can put each request where it wants it.
#include "tests/wayland_unit/lock_client.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "ext-session-lock-v1-client-protocol.h"

namespace pelorin::test::wl {

// Everything the client has learnt or made. Its address goes to every listener as the data
// pointer, so the callbacks below fill it in while sync() dispatches events, and the LockClient
// getters read it afterwards. It sits behind a unique_ptr, which gives the callbacks a fixed
// address.
struct LockClient::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    ext_session_lock_manager_v1* manager = nullptr;
    ext_session_lock_v1* lock = nullptr;
    // Parallel to outputs: entry i of both describes the same output, and that position is the
    // number lock_surface() takes.
    std::vector<wl_output*> output_proxies;
    std::vector<ClientOutput> outputs;
    // surfaces, lock_surfaces and surface_states grow together in lock_surface(), so one index
    // fits all three. Entries are never erased, hence an index stays valid for the life of the
    // client.
    std::vector<wl_surface*> surfaces;
    std::vector<ext_session_lock_surface_v1*> lock_surfaces;
    std::vector<ClientLockSurface> surface_states;
    std::vector<wl_buffer*> buffers;
    bool locked = false;
    bool finished = false;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* key_state = nullptr;
    std::vector<ClientKey> keys;
    // Index into surfaces, or -1 while no known surface has the focus; pointer_focus works the
    // same way.
    int keyboard_focus = -1;
    int pointer_focus = -1;
    double pointer_x = 0, pointer_y = 0;

    int surface_index(wl_surface* s) const {
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (surfaces[i] == s) return static_cast<int>(i);
        return -1;
    }
};

namespace {

using State = LockClient::State;

// libwayland-client aborts on an event whose listener slot is null, so events the tests have no
// use for still get an empty handler.
void output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                     int32_t) {}
void output_mode(void* data, wl_output* o, uint32_t, int32_t w, int32_t h, int32_t) {
    auto* st = static_cast<State*>(data);
    for (size_t i = 0; i < st->output_proxies.size(); ++i)
        if (st->output_proxies[i] == o) st->outputs[i].width = w, st->outputs[i].height = h;
}
void output_done(void*, wl_output*) {}
void output_scale(void* data, wl_output* o, int32_t scale) {
    auto* st = static_cast<State*>(data);
    for (size_t i = 0; i < st->output_proxies.size(); ++i)
        if (st->output_proxies[i] == o) st->outputs[i].scale = scale;
}
void output_text(void*, wl_output*, const char*) {}
const wl_output_listener output_listener = {output_geometry, output_mode, output_done,
                                            output_scale,    output_text, output_text};

// The descriptor belongs to the client once received, so it is closed on every path, a foreign
// format included; a mapping outlives its descriptor. The text is parsed as a C string, so the
// size sent has to cover its final NUL. On failure key_state stays null and kb_key() drops what is
// typed.
void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* st = static_cast<State*>(data);
    void* map = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
                    ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED) return;
    st->keymap = xkb_keymap_new_from_string(st->xkb, static_cast<const char*>(map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (st->keymap) st->key_state = xkb_state_new(st->keymap);
}
void kb_enter(void* data, wl_keyboard*, uint32_t, wl_surface* s, wl_array*) {
    auto* st = static_cast<State*>(data);
    st->keyboard_focus = st->surface_index(s);
}
void kb_leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    static_cast<State*>(data)->keyboard_focus = -1;
}
// Records presses and releases alike. The wire carries evdev codes and XKB keycodes lie 8 higher:
// the A key is 30 in evdev and 38 for xkbcommon. The symbol depends on the modifiers
// kb_modifiers() last stored, so Shift counts only after its modifiers event. Keys before a keymap
// are dropped, since nothing could translate them.
void kb_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* st = static_cast<State*>(data);
    if (!st->key_state) return;
    st->keys.push_back(
        {xkb_state_key_get_one_sym(st->key_state, key + 8), state == WL_KEYBOARD_KEY_STATE_PRESSED});
}
void kb_modifiers(void* data, wl_keyboard*, uint32_t, uint32_t dep, uint32_t lat, uint32_t lock,
                  uint32_t group) {
    auto* st = static_cast<State*>(data);
    // The compositor sends one effective group, which goes in as the locked layout; the depressed
    // and latched layouts stay 0 so that it is not added up twice.
    if (st->key_state) xkb_state_update_mask(st->key_state, dep, lat, lock, 0, 0, group);
}
void kb_repeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboard_listener = {keymap, kb_enter, kb_leave, kb_key, kb_modifiers, kb_repeat};

void p_enter(void* data, wl_pointer*, uint32_t, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    auto* st = static_cast<State*>(data);
    st->pointer_focus = st->surface_index(s);
    // Fixed-point values count 1/256 of a surface-local unit: 384 on the wire becomes 1.5.
    st->pointer_x = wl_fixed_to_double(x);
    st->pointer_y = wl_fixed_to_double(y);
}
void p_leave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<State*>(data)->pointer_focus = -1;
}
void p_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* st = static_cast<State*>(data);
    st->pointer_x = wl_fixed_to_double(x);
    st->pointer_y = wl_fixed_to_double(y);
}
void p_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void p_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void p_frame(void*, wl_pointer*) {}
void p_axis_source(void*, wl_pointer*, uint32_t) {}
void p_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void p_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
void p_axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener pointer_listener = {p_enter,         p_leave,        p_motion,      p_button,
                                              p_axis,          p_frame,        p_axis_source, p_axis_stop,
                                              p_axis_discrete, p_axis_value120};

void seat_caps(void* data, wl_seat* seat, uint32_t caps) {
    auto* st = static_cast<State*>(data);
    // Capabilities can be announced more than once; the null check keeps one keyboard and one
    // pointer, so no event is recorded twice.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !st->keyboard) {
        st->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(st->keyboard, &keyboard_listener, st);
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !st->pointer) {
        st->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(st->pointer, &pointer_listener, st);
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {seat_caps, seat_name};

// Binds each global at the fixed version this code is written for; a compositor that offers a
// lower one answers with a protocol error. Interfaces that match no branch are skipped and their
// pointers stay null.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* st = static_cast<State*>(data);
    const std::string_view i = interface;
    if (i == wl_compositor_interface.name) {
        // Version 4 is the first with wl_surface_damage_buffer, which the draw methods use.
        st->compositor =
            static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (i == wl_shm_interface.name) {
        st->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (i == wl_seat_interface.name) {
        st->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 7));
        wl_seat_add_listener(st->seat, &seat_listener, st);
    } else if (i == wl_output_interface.name) {
        auto* o = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 3));
        st->output_proxies.push_back(o);
        // Both vectors grow before any event of this output can be dispatched, so output_mode()
        // and output_scale() find a matching entry.
        st->outputs.push_back({name});
        wl_output_add_listener(o, &output_listener, st);
    } else if (i == ext_session_lock_manager_v1_interface.name) {
        st->manager = static_cast<ext_session_lock_manager_v1*>(
            wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
    }
}
// An output that goes away keeps its entry, so the indices of the others do not shift.
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

// Neither flag is ever reset: locked still reads true after unlock().
void on_locked(void* data, ext_session_lock_v1*) { static_cast<State*>(data)->locked = true; }
void on_finished(void* data, ext_session_lock_v1*) { static_cast<State*>(data)->finished = true; }
const ext_session_lock_v1_listener lock_listener = {on_locked, on_finished};

// Keeps only the latest serial and size and counts the events. Nothing is acknowledged here, so a
// test chooses when, or whether, to call ack().
void on_configure(void* data, ext_session_lock_surface_v1* ls, uint32_t serial, uint32_t w, uint32_t h) {
    auto* st = static_cast<State*>(data);
    for (size_t i = 0; i < st->lock_surfaces.size(); ++i) {
        if (st->lock_surfaces[i] != ls) continue;
        auto& s = st->surface_states[i];
        s.serial = serial;
        s.width = static_cast<int>(w);
        s.height = static_cast<int>(h);
        ++s.configures;
    }
}
const ext_session_lock_surface_v1_listener lock_surface_listener = {on_configure};

// Returns a connected socket that the caller owns, or -1.
int connect_to(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its NUL: with the 108 bytes Linux has here, 107 characters fit and
    // 108 are refused.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Makes a buffer of one solid colour in shared memory, four bytes a pixel with no padding between
// rows: 640 by 480 takes 1228800 bytes. The cast comes first so that the product is computed in
// size_t, not int.
wl_buffer* make_buffer(wl_shm* shm, int w, int h, uint32_t xrgb) {
    const size_t size = static_cast<size_t>(w) * h * 4;
    int fd = memfd_create("test-buffer", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
        auto* px = static_cast<uint32_t*>(map);
        for (size_t i = 0; i < size / 4; ++i) px[i] = xrgb;
        munmap(map, size);
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued the request, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Frees every proxy without a request: what the client held stays for the
// compositor to see go with the connection.
void forget_proxies(State& st) {
    // Takes the pointer by reference and nulls it, so disconnect() can run again from the
    // destructor without freeing anything twice. The vectors keep their length, with null entries.
    auto drop = [](auto*& p) {
        if (p) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(p));
        p = nullptr;
    };
    for (auto*& p : st.buffers) drop(p);
    for (auto*& p : st.lock_surfaces) drop(p);
    for (auto*& p : st.surfaces) drop(p);
    for (auto*& p : st.output_proxies) drop(p);
    drop(st.lock);
    drop(st.keyboard);
    drop(st.pointer);
    drop(st.seat);
    drop(st.manager);
    drop(st.shm);
    drop(st.compositor);
    drop(st.registry);
}

} // namespace

// On failure the display stays null, and connected() and sync() then return false. The xkb context
// is made before the first sync() because keymap() needs it.
LockClient::LockClient(const std::string& socket_path) : state_(std::make_unique<State>()) {
    const int fd = connect_to(socket_path);
    if (fd < 0) return;
    // The display owns the descriptor from here on, even when this call fails, so it is not closed
    // here.
    state_->display = wl_display_connect_to_fd(fd);
    if (!state_->display) return;
    state_->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    state_->registry = wl_display_get_registry(state_->display);
    wl_registry_add_listener(state_->registry, &registry_listener, state_.get());
    // The globals, then the seat's capabilities and the outputs' modes, then
    // the keyboard's keymap.
    for (int i = 0; i < 3; ++i) sync();
}

LockClient::~LockClient() {
    State& st = *state_;
    // Goes first: with the connection gone no callback can touch the xkb objects released next.
    disconnect();
    if (st.key_state) xkb_state_unref(st.key_state);
    if (st.keymap) xkb_keymap_unref(st.keymap);
    if (st.xkb) xkb_context_unref(st.xkb);
}

bool LockClient::connected() const { return state_->display && wl_display_get_error(state_->display) == 0; }

// The request methods only queue their requests. This sends them, waits until the compositor has
// handled them and runs the callbacks for the events that came back, so a test calls it before
// looking at results.
bool LockClient::sync() { return state_->display && wl_display_roundtrip(state_->display) >= 0; }

// Returns 0 for no protocol error, otherwise the code plus one: code 0 gives 1, code 2 gives 3. A
// connection that merely broke has another errno and gives 0. Ask before disconnect(), which drops
// the display and the error with it.
uint32_t LockClient::protocol_error() const {
    if (!state_->display || wl_display_get_error(state_->display) != EPROTO) return 0;
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    // An error of code 0 is still an error: tell it from none.
    return wl_display_get_protocol_error(state_->display, &interface, &id) + 1;
}

const std::vector<ClientOutput>& LockClient::outputs() const { return state_->outputs; }

// Needs the manager global to have been bound. The answer, locked or finished, shows only after a
// later sync().
void LockClient::lock() {
    state_->lock = ext_session_lock_manager_v1_lock(state_->manager);
    ext_session_lock_v1_add_listener(state_->lock, &lock_listener, state_.get());
}

bool LockClient::locked() const { return state_->locked; }
bool LockClient::finished() const { return state_->finished; }

// Returns the index that surface(), ack() and the draw methods take. An output number out of range
// throws from at(). The size is unknown until a sync() has brought the first configure.
int LockClient::lock_surface(int output) {
    State& st = *state_;
    wl_surface* s = wl_compositor_create_surface(st.compositor);
    auto* ls = ext_session_lock_v1_get_lock_surface(st.lock, s, st.output_proxies.at(output));
    ext_session_lock_surface_v1_add_listener(ls, &lock_surface_listener, state_.get());
    st.surfaces.push_back(s);
    st.lock_surfaces.push_back(ls);
    st.surface_states.push_back({output});
    return static_cast<int>(st.surfaces.size()) - 1;
}

const ClientLockSurface& LockClient::surface(int index) const { return state_->surface_states.at(index); }

// Acknowledges the latest configure only; if two came in since the last call, the earlier serial
// is skipped.
void LockClient::ack(int index) {
    ext_session_lock_surface_v1_ack_configure(state_->lock_surfaces.at(index), surface(index).serial);
}

// A width or height of 0 means the configured size times the scale: 800 by 600 at scale 2 gives a
// buffer of 1600 by 1200. Other values are buffer pixels taken as they are, so a test can send a
// size that does not match. The default needs a configure first.
void LockClient::draw(int index, uint32_t xrgb, int width, int height, int scale) {
    State& st = *state_;
    const auto& s = surface(index);
    wl_buffer* buffer =
        make_buffer(st.shm, width ? width : s.width * scale, height ? height : s.height * scale, xrgb);
    // Kept until disconnect(), since the compositor may read the buffer long after the commit.
    st.buffers.push_back(buffer);
    wl_surface* surface = st.surfaces.at(index);
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface);
}

// Fills the whole buffer with the new colour but reports only a top left rectangle as damaged, or
// nothing if either side is 0 or less. The buffer scale stays as an earlier draw() set it.
void LockClient::draw_damaged(int index, uint32_t xrgb, int width, int height) {
    State& st = *state_;
    const auto& s = surface(index);
    wl_buffer* buffer = make_buffer(st.shm, s.width, s.height, xrgb);
    st.buffers.push_back(buffer);
    wl_surface* surface = st.surfaces.at(index);
    wl_surface_attach(surface, buffer, 0, 0);
    if (width > 0 && height > 0) wl_surface_damage_buffer(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

// Before the first draw the surface has no contents at all; after one, this commit keeps the
// buffer already shown.
void LockClient::commit_without_buffer(int index) { wl_surface_commit(state_->surfaces.at(index)); }

// The request also destroys the proxy, so the pointer is cleared to keep forget_proxies() from
// freeing it again. The protocol allows this only after the locked event.
void LockClient::unlock() {
    ext_session_lock_v1_unlock_and_destroy(state_->lock);
    state_->lock = nullptr;
}

// Gives up the lock object without asking for an unlock; the protocol makes this an error once
// locked has been sent.
void LockClient::destroy_lock() {
    ext_session_lock_v1_destroy(state_->lock);
    state_->lock = nullptr;
}

// Proxies go before the display they belong to. Requests still queued may never be sent, so call
// sync() first if they matter. The recorded keys, flags and sizes remain readable.
void LockClient::disconnect() {
    forget_proxies(*state_);
    if (state_->display) wl_display_disconnect(state_->display);
    state_->display = nullptr;
}

bool LockClient::has_keymap() const { return state_->keymap != nullptr; }
const std::vector<ClientKey>& LockClient::keys() const { return state_->keys; }
int LockClient::keyboard_focus() const { return state_->keyboard_focus; }
int LockClient::pointer_focus() const { return state_->pointer_focus; }
double LockClient::pointer_x() const { return state_->pointer_x; }
double LockClient::pointer_y() const { return state_->pointer_y; }

} // namespace pelorin::test::wl
