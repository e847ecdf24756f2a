#include "platform/x11_shared/keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

namespace pelorin::x11_shared {

namespace {

// Windows virtual-key codes that the keyboard produces.
enum Vk : uint16_t {
    kBack = 0x08,
    kTab = 0x09,
    kClear = 0x0C,
    kReturn = 0x0D,
    kShift = 0x10,
    kControl = 0x11,
    kMenu = 0x12,
    kPause = 0x13,
    kCapital = 0x14,
    kEscape = 0x1B,
    kSpace = 0x20,
    kPrior = 0x21,
    kNext = 0x22,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
    kSnapshot = 0x2C,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kNumpad0 = 0x60,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSubtract = 0x6D,
    kDecimal = 0x6E,
    kDivide = 0x6F,
    kF1 = 0x70,
    kNumlock = 0x90,
    kScroll = 0x91,
    kOem1 = 0xBA,
    kOemPlus = 0xBB,
    kOemComma = 0xBC,
    kOemMinus = 0xBD,
    kOemPeriod = 0xBE,
    kOem2 = 0xBF,
    kOem3 = 0xC0,
    kOem4 = 0xDB,
    kOem5 = 0xDC,
    kOem6 = 0xDD,
    kOem7 = 0xDE,
};

struct KeyMap {
    KeySym sym;
    uint16_t vk;
};

constexpr KeyMap kKeys[] = {
    {XK_BackSpace, kBack},
    {XK_Tab, kTab},
    {XK_ISO_Left_Tab, kTab},
    {XK_Clear, kClear},
    {XK_Return, kReturn},
    {XK_KP_Enter, kReturn},
    {XK_Shift_L, kShift},
    {XK_Shift_R, kShift},
    {XK_Control_L, kControl},
    {XK_Control_R, kControl},
    {XK_Alt_L, kMenu},
    {XK_Alt_R, kMenu},
    {XK_Meta_L, kMenu},
    {XK_Meta_R, kMenu},
    {XK_Pause, kPause},
    {XK_Caps_Lock, kCapital},
    {XK_Escape, kEscape},
    {XK_space, kSpace},
    {XK_Prior, kPrior},
    {XK_Next, kNext},
    {XK_End, kEnd},
    {XK_Home, kHome},
    {XK_Left, kLeft},
    {XK_Up, kUp},
    {XK_Right, kRight},
    {XK_Down, kDown},
    {XK_Print, kSnapshot},
    {XK_Insert, kInsert},
    {XK_Delete, kDelete},
    {XK_Num_Lock, kNumlock},
    {XK_Scroll_Lock, kScroll},
    // The keypad without Num Lock.
    {XK_KP_Home, kHome},
    {XK_KP_End, kEnd},
    {XK_KP_Prior, kPrior},
    {XK_KP_Next, kNext},
    {XK_KP_Left, kLeft},
    {XK_KP_Up, kUp},
    {XK_KP_Right, kRight},
    {XK_KP_Down, kDown},
    {XK_KP_Insert, kInsert},
    {XK_KP_Delete, kDelete},
    {XK_KP_Begin, kClear},
    {XK_KP_Multiply, kMultiply},
    {XK_KP_Add, kAdd},
    {XK_KP_Subtract, kSubtract},
    {XK_KP_Decimal, kDecimal},
    {XK_KP_Divide, kDivide},
    // Punctuation of a US layout.
    {XK_semicolon, kOem1},
    {XK_equal, kOemPlus},
    {XK_comma, kOemComma},
    {XK_minus, kOemMinus},
    {XK_period, kOemPeriod},
    {XK_slash, kOem2},
    {XK_grave, kOem3},
    {XK_bracketleft, kOem4},
    {XK_backslash, kOem5},
    {XK_bracketright, kOem6},
    {XK_apostrophe, kOem7},
};

} // namespace

uint16_t vk_of_keysym(KeySym base, KeySym typed) {
    if (typed >= XK_KP_0 && typed <= XK_KP_9) return static_cast<uint16_t>(kNumpad0 + (typed - XK_KP_0));
    if (typed == XK_KP_Decimal || typed == XK_KP_Separator) return kDecimal;
    if (base >= XK_a && base <= XK_z) return static_cast<uint16_t>('A' + (base - XK_a));
    if (base >= XK_A && base <= XK_Z) return static_cast<uint16_t>(base);
    if (base >= XK_0 && base <= XK_9) return static_cast<uint16_t>(base);
    if (base >= XK_F1 && base <= XK_F12) return static_cast<uint16_t>(kF1 + (base - XK_F1));
    for (const KeyMap& k : kKeys)
        if (k.sym == base) return k.vk;
    return 0;
}

void sjis_text_of(KeySym typed, const char* latin1, int length, char out[3]) {
    std::memset(out, 0, 3);
    // Half-width katakana keys type the JIS X 0201 byte, which Shift_JIS keeps.
    if (typed >= XK_kana_fullstop && typed <= XK_semivoicedsound) {
        out[0] = static_cast<char>(typed & 0xFF);
        return;
    }
    if (typed == XK_yen) {
        out[0] = '\\'; // the yen sign's place in Shift_JIS
        return;
    }
    if (length != 1) return;
    const auto c = static_cast<unsigned char>(latin1[0]);
    // ASCII is Shift_JIS as it is; Latin-1 letters have no place there, and
    // Delete types nothing on the Windows side.
    if (c < 0x80 && c != 0x7F) out[0] = static_cast<char>(c);
}

KeyInfo key_info(XKeyEvent& e, bool down) {
    char latin1[8] = {};
    KeySym typed = NoSymbol;
    const int n = XLookupString(&e, latin1, sizeof latin1, &typed, nullptr);
    const KeySym base = XLookupKeysym(&e, 0);

    KeyInfo k;
    k.vk = vk_of_keysym(base, typed);
    // State as it is after this event; Alt keeps the system-key meaning on
    // its own release too.
    k.shift = (e.state & ShiftMask) != 0;
    k.ctrl = (e.state & ControlMask) != 0;
    k.alt = (e.state & Mod1Mask) != 0 || k.vk == kMenu;
    if (k.vk == kShift) k.shift = down;
    if (k.vk == kControl) k.ctrl = down;
    if (down) sjis_text_of(typed, latin1, n, k.text);
    return k;
}

} // namespace pelorin::x11_shared
