// wl_seat: a keyboard with a real xkb_v1 keymap (made with xkbcommon) whose
// modifiers the compositor tracks as a real one does, and a pointer.
#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server-protocol.h>

#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

namespace {

// Plays the input side of the compositor: each press, move or click becomes Wayland events for the
// client that owns the focused surface. The requests fill the seat's lists of keyboards and
// pointers, and the send functions walk those lists, skipping resources of other clients. Keys
// pass through one xkb state, whose result is kept in the seat and reused whenever a surface gains
// focus. The keymap has to exist before the global does, since a new keyboard is sent its
// descriptor at once. What happened goes to the record through the server's note and update.
void release_request(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

const struct wl_keyboard_interface keyboard_impl = {release_request};

// Runs on release and also when the client disconnects, so the loops that send events do not meet
// a freed resource.
void keyboard_gone(wl_resource* resource) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(resource));
    std::erase(server.seat.keyboards, resource);
}

// The fourth value is the effective layout, not a modifier mask; it travels in the same event as
// the group.
void send_modifiers(Server& server, wl_resource* keyboard) {
    const uint32_t* m = server.seat.mods;
    wl_keyboard_send_modifiers(keyboard, server.next_serial(), m[0], m[1], m[2], m[3]);
}

// A client that gains focus missed the earlier presses, so enter lists the keys still held, and
// the modifiers follow it as the protocol asks.
void send_enter(Server& server, wl_resource* keyboard, wl_resource* surface) {
    wl_array keys;
    wl_array_init(&keys);
    for (uint32_t code : server.seat.pressed) {
        auto* slot = static_cast<uint32_t*>(wl_array_add(&keys, sizeof code));
        // The slot is null when the array cannot grow; that key is then left out of the list.
        if (slot) *slot = code;
    }
    wl_keyboard_send_enter(keyboard, server.next_serial(), surface, &keys);
    wl_array_release(&keys);
    send_modifiers(server, keyboard);
}

// An event may name only objects of the client that receives it, so each keyboard or pointer is
// matched with the surface's owner first.
bool same_client(wl_resource* a, wl_resource* b) {
    return wl_resource_get_client(a) == wl_resource_get_client(b);
}

void get_keyboard(wl_client* client, wl_resource* seat, uint32_t id) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(seat));
    const int version = wl_resource_get_version(seat);
    wl_resource* r = wl_resource_create(client, &wl_keyboard_interface, version, id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &keyboard_impl, &server, keyboard_gone);
    server.seat.keyboards.push_back(r);
    server.update([](Record& rec) { ++rec.keyboards; });
    server.note("get_keyboard");
    // The keymap goes out before any enter or key event, because the client needs it to make sense
    // of key codes.
    wl_keyboard_send_keymap(r, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, server.seat.keymap_fd,
                            server.seat.keymap_size);
    // 25 repeats a second, starting after a key is held for 600 ms. Older versions of the object
    // lack this event and must not be sent it.
    if (version >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION) wl_keyboard_send_repeat_info(r, 25, 600);
    wl_resource* focus = server.seat.keyboard_focus;
    // A keyboard made after its surface got the focus catches up here; focus_keyboard returns
    // early for an unchanged surface and would send it no enter.
    if (focus && same_client(focus, r)) send_enter(server, r, focus);
}

void set_cursor(wl_client*, wl_resource* pointer, uint32_t, wl_resource* surface, int32_t, int32_t) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(pointer));
    if (surface) {
        Surface* s = surface_from(surface);
        // A surface keeps its role for life: a lock surface is refused with a protocol error and
        // nothing is recorded, while a surface that is already a cursor may be set again.
        if (s->role != Role::None && s->role != Role::Cursor)
            return wl_resource_post_error(pointer, WL_POINTER_ERROR_ROLE, "the surface has another role");
        s->role = Role::Cursor;
    }
    server.update([&](Record& r) { r.cursor_hidden = surface == nullptr; });
    server.note(surface ? "set_cursor surface" : "set_cursor none");
}

const struct wl_pointer_interface pointer_impl = {set_cursor, release_request};

void pointer_gone(wl_resource* resource) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(resource));
    std::erase(server.seat.pointers, resource);
}

void get_pointer(wl_client* client, wl_resource* seat, uint32_t id) {
    auto& server = *static_cast<Server*>(wl_resource_get_user_data(seat));
    wl_resource* r = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(seat), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &pointer_impl, &server, pointer_gone);
    server.seat.pointers.push_back(r);
    server.update([](Record& rec) { ++rec.pointers; });
    server.note("get_pointer");
}

const struct wl_touch_interface touch_impl = {release_request};

void get_touch(wl_client* client, wl_resource* seat, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(seat), id);
    if (!r) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(r, &touch_impl, nullptr, nullptr);
}

// The initialisers are positional and must keep the protocol's request order, with get_pointer
// ahead of get_keyboard.
const struct wl_seat_interface seat_impl = {get_pointer, get_keyboard, get_touch, release_request};

void bind_seat(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* r = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    if (!r) return wl_client_post_no_memory(client);
    // The data is the Server given to wl_global_create; the get_ handlers cast it back from the
    // seat's user data.
    wl_resource_set_implementation(r, &seat_impl, data, nullptr);
    wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER);
    if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(r, "seat0");
}

// On failure it sets the error and leaves what was made so far in the seat, where release_seat
// frees it.
bool make_keymap(Seat& seat, const std::string& layout, std::string& error) {
    // Without this flag, XKB_DEFAULT_ variables in the environment could change the keymap from
    // one machine to another.
    seat.context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!seat.context) return error = "xkb_context_new failed", false;
    const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
    seat.keymap = xkb_keymap_new_from_names(seat.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!seat.keymap) return error = "no xkb keymap for layout " + layout, false;
    seat.state = xkb_state_new(seat.keymap);
    char* text = xkb_keymap_get_as_string(seat.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return error = "xkb_keymap_get_as_string failed", false;
    // The terminating null is counted, in the file and in the size sent: a text of 5 characters
    // takes 6 bytes.
    const size_t size = std::strlen(text) + 1;
    seat.keymap_fd = memfd_create("test-keymap", MFD_CLOEXEC);
    // A short write counts as a failure too, since a truncated keymap would not parse in the
    // client.
    const bool written =
        seat.keymap_fd >= 0 && write(seat.keymap_fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (!written) return error = "cannot write the keymap", false;
    seat.keymap_size = static_cast<uint32_t>(size);
    return true;
}

} // namespace

bool add_seat_global(Server& server, std::string& error) {
    if (!make_keymap(server.seat, server.options.keyboard_layout, error)) return false;
    // 7 is the highest version a client can bind; keyboards and pointers inherit the version of
    // their seat.
    if (!wl_global_create(server.display, &wl_seat_interface, 7, &server, bind_seat))
        return error = "no wl_seat", false;
    return true;
}

// Copes with a half-made seat, as each handle is checked first. The reset puts the descriptor back
// to -1, so a second call closes nothing.
void release_seat(Server& server) {
    Seat& seat = server.seat;
    if (seat.keymap_fd >= 0) close(seat.keymap_fd);
    if (seat.state) xkb_state_unref(seat.state);
    if (seat.keymap) xkb_keymap_unref(seat.keymap);
    if (seat.context) xkb_context_unref(seat.context);
    seat = Seat{};
}

// The old client gets leave before the new one gets enter. A null surface just takes the focus
// away, and repeating the current surface sends nothing.
void focus_keyboard(Server& server, wl_resource* surface) {
    Seat& seat = server.seat;
    if (seat.keyboard_focus == surface) return;
    if (seat.keyboard_focus)
        for (wl_resource* kb : seat.keyboards)
            if (same_client(kb, seat.keyboard_focus))
                wl_keyboard_send_leave(kb, server.next_serial(), seat.keyboard_focus);
    seat.keyboard_focus = surface;
    if (!surface) return;
    for (wl_resource* kb : seat.keyboards)
        if (same_client(kb, surface)) send_enter(server, kb, surface);
}

void send_key(Server& server, uint32_t code, bool pressed) {
    Seat& seat = server.seat;
    if (pressed) {
        // A repeated press adds no second entry, so the list sent with enter names each held key
        // once.
        if (std::find(seat.pressed.begin(), seat.pressed.end(), code) == seat.pressed.end())
            seat.pressed.push_back(code);
    } else {
        std::erase(seat.pressed, code);
    }
    // xkb key codes are the evdev codes plus 8: the A key is 30 on the wire and 38 here.
    xkb_state_update_key(seat.state, code + 8, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t mods[4] = {
        xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(seat.state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(seat.state, XKB_STATE_LAYOUT_EFFECTIVE),
    };
    // Pressing left Shift turns the depressed mask from 0 to 1, so modifiers are sent; pressing a
    // letter after it leaves all four values alone and sends none.
    const bool mods_changed = std::memcmp(mods, seat.mods, sizeof mods) != 0;
    std::memcpy(seat.mods, mods, sizeof mods);
    // The held keys and modifiers were already updated above, so a surface focused later still
    // learns of them from its enter.
    if (!seat.keyboard_focus) return server.note("key " + std::to_string(code) + " with no focus: dropped");
    const uint32_t state = pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
    for (wl_resource* kb : seat.keyboards) {
        if (!same_client(kb, seat.keyboard_focus)) continue;
        // The key goes before the modifiers it causes, so the client reads this key under the old
        // ones.
        wl_keyboard_send_key(kb, server.next_serial(), server.now_ms(), code, state);
        if (mods_changed) send_modifiers(server, kb);
    }
}

void move_pointer(Server& server, int output, double x, double y) {
    Seat& seat = server.seat;
    LockSurface* target = lock_surface_on(server, output);
    // Null when the output has no lock surface, or when its wl_surface has already gone.
    wl_resource* surface = target && target->surface ? target->surface->resource : nullptr;
    if (!surface) return server.note("pointer over no surface");
    // Coordinates are relative to the surface, in 24.8 fixed point: 10.5 becomes 2688.
    const wl_fixed_t fx = wl_fixed_from_double(x), fy = wl_fixed_from_double(y);
    for (wl_resource* p : seat.pointers) {
        // Both can hold for one pointer: when a client has a surface on each of two outputs,
        // crossing between them gives its pointer leave, enter and a single frame. Staying on the
        // same surface gives motion and a frame.
        const bool to_old = seat.pointer_focus && same_client(p, seat.pointer_focus);
        const bool to_new = same_client(p, surface);
        if (seat.pointer_focus != surface && to_old)
            wl_pointer_send_leave(p, server.next_serial(), seat.pointer_focus);
        if (seat.pointer_focus != surface && to_new)
            wl_pointer_send_enter(p, server.next_serial(), surface, fx, fy);
        if (seat.pointer_focus == surface && to_new) wl_pointer_send_motion(p, server.now_ms(), fx, fy);
        if ((to_old || to_new) && wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION)
            wl_pointer_send_frame(p);
    }
    // Set after the loop, because every pointer in it is compared with the old focus.
    seat.pointer_focus = surface;
}

void send_button(Server& server, uint32_t button, bool pressed) {
    Seat& seat = server.seat;
    if (!seat.pointer_focus) return server.note("button with no pointer focus: dropped");
    const uint32_t state = pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
    for (wl_resource* p : seat.pointers) {
        if (!same_client(p, seat.pointer_focus)) continue;
        wl_pointer_send_button(p, server.next_serial(), server.now_ms(), button, state);
        if (wl_resource_get_version(p) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(p);
    }
}

// Forgets the surface without sending leave; a focus kept past this point would make the next
// leave name a destroyed resource.
void surface_gone_from_seat(Server& server, wl_resource* surface) {
    if (server.seat.keyboard_focus == surface) server.seat.keyboard_focus = nullptr;
    if (server.seat.pointer_focus == surface) server.seat.pointer_focus = nullptr;
}

} // namespace pelorin::test::wl
