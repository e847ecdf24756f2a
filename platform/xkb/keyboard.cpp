#include "platform/xkb/keyboard.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/core/keysyms.h"
#include "platform/xkb/mapped_keymap.h"

namespace pelorin::xkb {

namespace {

// evdev codes are X keycodes less 8, the offset X has always kept.
constexpr uint32_t kEvdevOffset = 8;

// The keysym at a key's first level of its first layout: X's unshifted
// keysym, whatever layout is active.
uint32_t base_keysym(xkb_keymap* keymap, xkb_keycode_t kc) {
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, kc, 0, 0, &syms);
    return n == 1 ? syms[0] : XKB_KEY_NoSymbol;
}

// With Control, a key whose keysym is not ASCII types as it does in the
// first layout where it is (Ctrl+C in a Russian or kana layout is still
// Ctrl+C), as X's lookup has it.
uint32_t control_fallback(xkb_state* s, xkb_keycode_t kc, uint32_t typed) {
    xkb_keymap* keymap = xkb_state_get_keymap(s);
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, kc);
    for (xkb_layout_index_t i = 0; i < layouts; ++i) {
        const xkb_level_index_t level = xkb_state_key_get_level(s, kc, i);
        const xkb_keysym_t* syms = nullptr;
        if (level == XKB_LEVEL_INVALID) continue;
        if (xkb_keymap_key_get_syms_by_level(keymap, kc, i, level, &syms) == 1 && syms[0] < 0x80)
            return syms[0];
    }
    return typed;
}

} // namespace

// A compositor's keymap is whole: nothing is looked up in files or the
// environment, and a bad one is the caller's to report.
Keyboard::Keyboard()
    : context_(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                              XKB_CONTEXT_NO_ENVIRONMENT_NAMES))) {
    if (context_) xkb_context_set_log_level(context_.get(), XKB_LOG_LEVEL_CRITICAL);
}

bool Keyboard::set_keymap(int fd, uint32_t size) {
    state_.reset();
    keymap_.reset();
    if (!context_) return false;
    const MappedKeymap mapped(fd, size);
    const std::string_view text = mapped.text();
    if (text.empty()) return false;
    KeymapPtr keymap(xkb_keymap_new_from_buffer(context_.get(), text.data(), text.size(),
                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return false;
    StatePtr state(xkb_state_new(keymap.get()));
    if (!state) return false;
    shift_ = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    ctrl_ = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL);
    alt_ = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_ALT);
    keymap_ = std::move(keymap);
    state_ = std::move(state);
    return true;
}

void Keyboard::set_modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (state_) xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

uint32_t Keyboard::keycode_of(uint32_t evdev_code) const {
    if (!keymap_ || evdev_code > XKB_KEYCODE_MAX - kEvdevOffset) return 0;
    const xkb_keycode_t kc = evdev_code + kEvdevOffset;
    if (kc < xkb_keymap_min_keycode(keymap_.get()) || kc > xkb_keymap_max_keycode(keymap_.get())) return 0;
    return kc;
}

std::optional<backend::KeyInfo> Keyboard::key(uint32_t evdev_code, bool pressed) {
    const xkb_keycode_t kc = keycode_of(evdev_code);
    if (kc == 0) return std::nullopt;
    xkb_state* s = state_.get();
    const auto active = [s](uint32_t mod) {
        return xkb_state_mod_index_is_active(s, mod, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    // Caps Lock as X's lookup applies it; Control where the key's level
    // does not use it.
    uint32_t typed = xkb_state_key_get_one_sym(s, kc);
    const bool control = active(ctrl_) && xkb_state_mod_index_is_consumed(s, kc, ctrl_) == 0;
    if (control && typed >= 0x80) typed = control_fallback(s, kc, typed);
    const uint32_t character = keysyms::ascii_of_keysym(typed, control);
    return keysyms::key_info_of(base_keysym(keymap_.get(), kc), typed, character,
                                {active(shift_), active(ctrl_), active(alt_)}, pressed);
}

bool Keyboard::repeats(uint32_t evdev_code) const {
    const xkb_keycode_t kc = keycode_of(evdev_code);
    return kc != 0 && xkb_keymap_key_repeats(keymap_.get(), kc) != 0;
}

} // namespace pelorin::xkb
