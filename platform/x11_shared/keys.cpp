/*
 * Looks each key up twice, with the modifiers applied and without them, and passes both keysyms,
 * the character and the held modifiers to key_info_of, which builds the result.
 */
#include "platform/x11_shared/keys.h"

#include <X11/Xutil.h>

#include "platform/core/keysyms.h"

namespace pelorin::x11_shared {

KeyInfo key_info(XKeyEvent& e, bool down) {
    char latin1[8] = {};
    KeySym typed = NoSymbol;
    const int n = XLookupString(&e, latin1, sizeof latin1, &typed, nullptr);
    // Index 0 is the unshifted keysym: Shift with the A key gives a here and A in typed.
    const KeySym base = XLookupKeysym(&e, 0);
    // One Latin-1 byte is the character; X gives no other kind.
    const uint32_t character = n == 1 ? static_cast<unsigned char>(latin1[0]) : 0;
    const keysyms::HeldModifiers held{(e.state & ShiftMask) != 0, (e.state & ControlMask) != 0,
                                      (e.state & Mod1Mask) != 0};
    return keysyms::key_info_of(static_cast<uint32_t>(base), static_cast<uint32_t>(typed), character, held,
                                down);
}

} // namespace pelorin::x11_shared
