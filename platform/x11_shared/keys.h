// X key events as the platform's key information: Windows virtual-key codes
// (a US layout), modifier state and the Shift_JIS text that the key types.
#pragma once

#include <cstdint>

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/backend.h"

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

using backend::KeyInfo;

// The virtual-key code of a key, from its unshifted keysym and the keysym it
// types now (which tells the keypad's digits from its arrows). 0: no key code.
uint16_t vk_of_keysym(KeySym base, KeySym typed);

// The Shift_JIS bytes for what a key typed (XLookupString's Latin-1 text and
// keysym); at most 2 bytes, zero-terminated.
void sjis_text_of(KeySym typed, const char* latin1, int length, char out[3]);

// The whole key information of a press or release.
KeyInfo key_info(XKeyEvent& e, bool down);

} // namespace pelorin::x11_shared
