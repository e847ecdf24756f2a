// Keysyms (the X protocol's, which xkbcommon shares) as the platform's key
// information: Windows virtual-key codes of a US layout and the Shift_JIS
// text a key types. Both the X11 and the Wayland key paths come here, so a
// key means the same on either.
#pragma once

#include <cstdint>

#include "platform/core/backend.h"

namespace pelorin::keysyms {

// The virtual-key code of a key, from its unshifted keysym and the keysym it
// types now (which tells the keypad's digits from its arrows). 0: no key code.
uint16_t vk_of_keysym(uint32_t base, uint32_t typed);

// The Shift_JIS bytes for what a key typed: its keysym and the character it
// gives (a Unicode code point, which for X's Latin-1 lookup is the byte), 0
// for none. At most 2 bytes, zero-terminated.
void sjis_text_of(uint32_t typed, uint32_t character, char out[3]);

// The character X's lookup (in the C locale) gives for a keysym, when it is
// ASCII, the one kind Shift_JIS keeps as it is; with Control, as Control
// changes it (Ctrl+A is 0x01). 0 for none.
uint32_t ascii_of_keysym(uint32_t keysym, bool control);

// The modifiers held as the key event came, before it changes them.
struct HeldModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The whole key information of a press or release.
backend::KeyInfo key_info_of(uint32_t base, uint32_t typed, uint32_t character, HeldModifiers held,
                             bool down);

} // namespace pelorin::keysyms
