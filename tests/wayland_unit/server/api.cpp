// The test's side of LockServer: each action runs on the compositor's thread.
#include <linux/input-event-codes.h>

#include "tests/wayland_unit/server/server.h"

namespace pelorin::test::wl {

namespace {

// Turns the test's calls into tasks handed to call(), so that the Server is touched only inside
// them. Most tasks pass straight on to the functions that do the work, while type() is built from
// key() and the table lookup in stroke_for. add_output reads its result from a local variable that
// the task fills in, so it needs call() to return only after the task has run.
struct KeyStroke {
    uint32_t code;
    bool shift;
};

// The US layout's keys for the characters a password test types.
bool stroke_for(char c, KeyStroke& out) {
    // Key codes follow the rows of the keyboard and not the alphabet, so letters need a table; the
    // digits do too, as KEY_0 comes after KEY_9.
    static const uint32_t letters[26] = {
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    };
    static const uint32_t digits[10] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    if (c >= 'a' && c <= 'z') return out = {letters[c - 'a'], false}, true;
    if (c >= 'A' && c <= 'Z') return out = {letters[c - 'A'], true}, true;
    if (c >= '0' && c <= '9') return out = {digits[c - '0'], false}, true;
    switch (c) {
    case ' ': return out = {KEY_SPACE, false}, true;
    case '\n': return out = {KEY_ENTER, false}, true;
    case '\x1b': return out = {KEY_ESC, false}, true;
    default: return false;
    }
}

} // namespace

int LockServer::add_output(OutputSpec spec) {
    int index = -1;
    call([&](Server& s) {
        add_output_global(s, spec);
        // The new output is the last in the vector: with two there already, it gets index 2.
        index = static_cast<int>(s.outputs.size()) - 1;
    });
    return index;
}

void LockServer::remove_output(int index) {
    call([=](Server& s) { remove_output_global(s, index); });
}

void LockServer::resize_output(int index, int width, int height) {
    call([=](Server& s) { resize_output_global(s, index, width, height); });
}

void LockServer::finish_lock() {
    call([](Server& s) { finish_active_lock(s); });
}

void LockServer::allow_unlock() {
    call([](Server& s) { s.update([](Record& r) { r.lock.unlock_allowed = true; }); });
}

void LockServer::focus_keyboard(int output) {
    call([=](Server& s) {
        LockSurface* ls = lock_surface_on(s, output);
        // The wl_surface can be gone while its lock surface object lives on. The wl:: is needed
        // because the member function of the same name hides the free one.
        if (ls && ls->surface) wl::focus_keyboard(s, ls->surface->resource);
    });
}

void LockServer::key(uint32_t evdev_code, bool pressed) {
    call([=](Server& s) { send_key(s, evdev_code, pressed); });
}

bool LockServer::type(std::string_view text) {
    for (char c : text) {
        KeyStroke k;
        // The characters before an unknown one have been typed by then: "a?" sends the a and
        // returns false.
        if (!stroke_for(c, k)) return false;
        // Shift encloses the key, so 'B' is four events: Shift down, B down, B up, Shift up.
        if (k.shift) key(KEY_LEFTSHIFT, true);
        key(k.code, true);
        key(k.code, false);
        if (k.shift) key(KEY_LEFTSHIFT, false);
    }
    return true;
}

void LockServer::move_pointer(int output, double x, double y) {
    call([=](Server& s) { wl::move_pointer(s, output, x, y); });
}

void LockServer::button(uint32_t evdev_button, bool pressed) {
    call([=](Server& s) { send_button(s, evdev_button, pressed); });
}

} // namespace pelorin::test::wl
