// A Wayland seat's keyboard through xkbcommon: the compositor's keymap and
// modifier state turn wl_keyboard's evdev codes into the same key
// information as X11 gives (platform/core/keysyms.h).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/backend.h"
#include "platform/xkb/handles.h"

namespace pelorin::xkb {

class Keyboard {
public:
    Keyboard();

    // wl_keyboard.keymap of format xkb_v1. The descriptor stays the
    // caller's, to close. A keymap that cannot be read leaves the keyboard
    // without keys and returns false.
    bool set_keymap(int fd, uint32_t size);
    // wl_keyboard.modifiers.
    void set_modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    // wl_keyboard.key: the key information, or none without a keymap or for
    // a code the keymap has no key for.
    std::optional<backend::KeyInfo> key(uint32_t evdev_code, bool pressed);
    // Whether the keymap has the key repeat when held.
    bool repeats(uint32_t evdev_code) const;

private:
    // The keymap's key for an evdev code, 0 for none.
    uint32_t keycode_of(uint32_t evdev_code) const;

    ContextPtr context_;
    KeymapPtr keymap_;
    StatePtr state_;
    uint32_t shift_ = 0, ctrl_ = 0, alt_ = 0; // modifier indices
};

} // namespace pelorin::xkb
