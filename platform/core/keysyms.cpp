/*
 * Turns the X keysyms of a key event into the virtual key, modifier state and Shift_JIS text that
 * a raw event carries. key_info_of joins the steps: vk_of_keysym finds the key from the base and
 * typed keysyms, and for a press sjis_text_of makes the text. The character it needs comes from
 * the caller; ascii_of_keysym derives such a character from a keysym, with Control applied if
 * asked. Nothing here keeps state, so held modifiers are passed in with each event.
 */
#include "platform/core/keysyms.h"

#include <cstring>

namespace pelorin::keysyms {

namespace {

// The keysyms the keyboard may give that have a virtual key or a text.
enum Keysym : uint32_t {
    // Keysyms in the ASCII range equal their character codes, which lets plain_ascii_of return
    // them as they are.
    kSymSpace = 0x0020,
    kSymApostrophe = 0x0027,
    kSymComma = 0x002C,
    kSymMinus = 0x002D,
    kSymPeriod = 0x002E,
    kSymSlash = 0x002F,
    kSym0 = 0x0030,
    kSym9 = 0x0039,
    kSymSemicolon = 0x003B,
    kSymEqual = 0x003D,
    kSymUpperA = 0x0041,
    kSymUpperZ = 0x005A,
    kSymBracketLeft = 0x005B,
    kSymBackslash = 0x005C,
    kSymBracketRight = 0x005D,
    kSymGrave = 0x0060,
    kSymLowerA = 0x0061,
    kSymLowerZ = 0x007A,
    kSymYen = 0x00A5,
    kSymArmenianParenRight = 0x14A4,
    kSymArmenianParenLeft = 0x14A5,
    kSymArmenianFullStop = 0x14A9,
    kSymArmenianComma = 0x14AB,
    kSymArmenianApostrophe = 0x14FF,
    kSymKanaFullstop = 0x04A1,
    kSymSemivoicedSound = 0x04DF,
    kSymIsoLeftTab = 0xFE20,
    kSymDeadGrave = 0xFE50,
    kSymDeadCircumflex = 0xFE52,
    kSymDeadTilde = 0xFE53,
    kSymBackSpace = 0xFF08,
    kSymTab = 0xFF09,
    kSymClear = 0xFF0B,
    kSymReturn = 0xFF0D,
    kSymPause = 0xFF13,
    kSymScrollLock = 0xFF14,
    kSymEscape = 0xFF1B,
    kSymHome = 0xFF50,
    kSymLeft = 0xFF51,
    kSymUp = 0xFF52,
    kSymRight = 0xFF53,
    kSymDown = 0xFF54,
    kSymPrior = 0xFF55,
    kSymNext = 0xFF56,
    kSymEnd = 0xFF57,
    kSymPrint = 0xFF61,
    kSymInsert = 0xFF63,
    kSymNumLock = 0xFF7F,
    kSymKpSpace = 0xFF80,
    kSymKpTab = 0xFF89,
    kSymKpEnter = 0xFF8D,
    kSymKpHome = 0xFF95,
    kSymKpLeft = 0xFF96,
    kSymKpUp = 0xFF97,
    kSymKpRight = 0xFF98,
    kSymKpDown = 0xFF99,
    kSymKpPrior = 0xFF9A,
    kSymKpNext = 0xFF9B,
    kSymKpEnd = 0xFF9C,
    kSymKpBegin = 0xFF9D,
    kSymKpInsert = 0xFF9E,
    kSymKpDelete = 0xFF9F,
    kSymKpMultiply = 0xFFAA,
    kSymKpAdd = 0xFFAB,
    kSymKpSeparator = 0xFFAC,
    kSymKpSubtract = 0xFFAD,
    kSymKpDecimal = 0xFFAE,
    kSymKpDivide = 0xFFAF,
    // The keypad digits run without gaps up to kSymKp9, so a digit's virtual key is found by its
    // offset from here.
    kSymKp0 = 0xFFB0,
    kSymKp9 = 0xFFB9,
    kSymKpEqual = 0xFFBD,
    kSymF1 = 0xFFBE,
    kSymF12 = 0xFFC9,
    kSymShiftL = 0xFFE1,
    kSymShiftR = 0xFFE2,
    kSymControlL = 0xFFE3,
    kSymControlR = 0xFFE4,
    kSymCapsLock = 0xFFE5,
    kSymMetaL = 0xFFE7,
    kSymMetaR = 0xFFE8,
    kSymAltL = 0xFFE9,
    kSymAltR = 0xFFEA,
    kSymDelete = 0xFFFF,
    kSymUnicode = 0x01000000, // plus the code point
};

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
    // First of ten codes in a row, one for each keypad digit.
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

// In kAsciiKeysyms the vk field holds an ASCII character, not a virtual key.
struct KeyMap {
    uint32_t sym;
    uint16_t vk;
};

// Searched by the base keysym after the range tests in vk_of_keysym, so letters, digits and
// function keys need no rows. Left and right modifiers share one virtual key.
constexpr KeyMap kKeys[] = {
    {kSymBackSpace, kBack},
    {kSymTab, kTab},
    {kSymIsoLeftTab, kTab},
    {kSymClear, kClear},
    {kSymReturn, kReturn},
    {kSymKpEnter, kReturn},
    {kSymShiftL, kShift},
    {kSymShiftR, kShift},
    {kSymControlL, kControl},
    {kSymControlR, kControl},
    {kSymAltL, kMenu},
    {kSymAltR, kMenu},
    {kSymMetaL, kMenu},
    {kSymMetaR, kMenu},
    {kSymPause, kPause},
    {kSymCapsLock, kCapital},
    {kSymEscape, kEscape},
    {kSymSpace, kSpace},
    {kSymPrior, kPrior},
    {kSymNext, kNext},
    {kSymEnd, kEnd},
    {kSymHome, kHome},
    {kSymLeft, kLeft},
    {kSymUp, kUp},
    {kSymRight, kRight},
    {kSymDown, kDown},
    {kSymPrint, kSnapshot},
    {kSymInsert, kInsert},
    {kSymDelete, kDelete},
    {kSymNumLock, kNumlock},
    {kSymScrollLock, kScroll},
    // The keypad without Num Lock.
    {kSymKpHome, kHome},
    {kSymKpEnd, kEnd},
    {kSymKpPrior, kPrior},
    {kSymKpNext, kNext},
    {kSymKpLeft, kLeft},
    {kSymKpUp, kUp},
    {kSymKpRight, kRight},
    {kSymKpDown, kDown},
    {kSymKpInsert, kInsert},
    {kSymKpDelete, kDelete},
    {kSymKpBegin, kClear},
    {kSymKpMultiply, kMultiply},
    {kSymKpAdd, kAdd},
    {kSymKpSubtract, kSubtract},
    {kSymKpDecimal, kDecimal},
    {kSymKpDivide, kDivide},
    // Punctuation of a US layout.
    {kSymSemicolon, kOem1},
    {kSymEqual, kOemPlus},
    {kSymComma, kOemComma},
    {kSymMinus, kOemMinus},
    {kSymPeriod, kOemPeriod},
    {kSymSlash, kOem2},
    {kSymGrave, kOem3},
    {kSymBracketLeft, kOem4},
    {kSymBackslash, kOem5},
    {kSymBracketRight, kOem6},
    {kSymApostrophe, kOem7},
};

// Keysyms beyond Latin-1 whose text X gives as ASCII.
constexpr KeyMap kAsciiKeysyms[] = {
    {kSymArmenianParenRight, ')'}, {kSymArmenianParenLeft, '('},   {kSymArmenianFullStop, '.'},
    {kSymArmenianComma, ','},      {kSymArmenianApostrophe, '\''}, {kSymDeadGrave, '`'},
    {kSymDeadCircumflex, '^'},     {kSymDeadTilde, '~'},           {kSymKpSpace, ' '},
};

// The ASCII character of a keysym, 0 for none.
uint32_t plain_ascii_of(uint32_t keysym) {
    if (keysym < 0x80) return keysym;
    // Unicode keysyms for ASCII: 0x01000041 gives 0x41, 'A'. The bare offset, code point 0, is not
    // taken here and ends as 0, no character.
    if (keysym > kSymUnicode && keysym < kSymUnicode + 0x80) return keysym - kSymUnicode;
    // The keys that type a control character, and the keypad's characters.
    if ((keysym >= kSymBackSpace && keysym <= kSymClear) || keysym == kSymReturn || keysym == kSymEscape ||
        keysym == kSymDelete || keysym == kSymKpTab || keysym == kSymKpEnter ||
        (keysym >= kSymKpMultiply && keysym <= kSymKp9) || keysym == kSymKpEqual)
        return keysym & 0x7F;
    for (const KeyMap& k : kAsciiKeysyms)
        if (k.sym == keysym) return k.vk;
    return 0;
}

// Control's character for an ASCII one: the letters and their neighbours
// to 0x00-0x1F, and the digits 2 to 8 as a terminal has them.
uint32_t control_of(uint32_t c) {
    // Keeping the low five bits folds case: 'a' (0x61) and 'A' (0x41) both give 0x01, and '['
    // gives 0x1B. Space gives 0.
    if ((c >= '@' && c < 0x7F) || c == ' ') return c & 0x1F;
    if (c == '2') return 0;
    // '3' gives 0x1B and '7' gives 0x1F, the same codes as '[' to '_'.
    if (c >= '3' && c <= '7') return c - '3' + 0x1B;
    if (c == '8') return 0x7F;
    if (c == '/') return '_' & 0x1F;
    // Other characters, such as '1', '9' or a control character already made, pass unchanged.
    return c;
}

} // namespace

// Keypad digits and the decimal key are judged by typed, because Num Lock changes what they mean;
// the rest goes by base, so that Shift does not change the key: base '1' with typed '!' is still
// the key '1'.
uint16_t vk_of_keysym(uint32_t base, uint32_t typed) {
    if (typed >= kSymKp0 && typed <= kSymKp9) return static_cast<uint16_t>(kNumpad0 + (typed - kSymKp0));
    // The separator has no row in kKeys, so this test is what gives it a virtual key.
    if (typed == kSymKpDecimal || typed == kSymKpSeparator) return kDecimal;
    // Letters need their upper-case code: 'a' itself is 0x61, which as a virtual key is keypad 1.
    if (base >= kSymLowerA && base <= kSymLowerZ) return static_cast<uint16_t>('A' + (base - kSymLowerA));
    if (base >= kSymUpperA && base <= kSymUpperZ) return static_cast<uint16_t>(base);
    if (base >= kSym0 && base <= kSym9) return static_cast<uint16_t>(base);
    // F5 is 0xFFC2, four past F1, so it gives 0x74.
    if (base >= kSymF1 && base <= kSymF12) return static_cast<uint16_t>(kF1 + (base - kSymF1));
    for (const KeyMap& k : kKeys)
        if (k.sym == base) return k.vk;
    // 0 means no virtual key; the event may still carry text.
    return 0;
}

// With control set, 0 is ambiguous: it stands for no character and also for the NUL that Control
// gives with '2', '@' or space.
uint32_t ascii_of_keysym(uint32_t keysym, bool control) {
    // Keypad and control keys come back as their low seven bits: 0xFFB5 gives 0x35, '5', and
    // 0xFF0D gives 0x0D.
    const uint32_t c = plain_ascii_of(keysym);
    return control ? control_of(c) : c;
}

// Writes one byte at most, so out always ends in a zero. Text is empty when character is 0, 0x7F
// or beyond ASCII, unless typed is a katakana or yen keysym, which are decided before character is
// looked at.
void sjis_text_of(uint32_t typed, uint32_t character, char out[3]) {
    std::memset(out, 0, 3);
    // Half-width katakana keys type the JIS X 0201 byte, which Shift_JIS keeps.
    if (typed >= kSymKanaFullstop && typed <= kSymSemivoicedSound) {
        // The low byte of the keysym is already the code wanted: 0x04B1 gives 0xB1.
        out[0] = static_cast<char>(typed & 0xFF);
        return;
    }
    if (typed == kSymYen) {
        out[0] = '\\'; // the yen sign's place in Shift_JIS
        return;
    }
    // ASCII is Shift_JIS as it is; Latin-1 letters have no place there, and
    // Delete types nothing on the Windows side.
    if (character < 0x80 && character != 0x7F) out[0] = static_cast<char>(character);
}

// Builds the whole key record for one press or release. held supplies the modifiers, and the
// event's own key then overrides it where that key is a modifier.
backend::KeyInfo key_info_of(uint32_t base, uint32_t typed, uint32_t character, HeldModifiers held,
                             bool down) {
    backend::KeyInfo k;
    k.vk = vk_of_keysym(base, typed);
    // State as it is after this event; Alt keeps the system-key meaning on
    // its own release too.
    k.shift = held.shift;
    k.ctrl = held.ctrl;
    // A release of Alt therefore reports alt as true even when held no longer has it, unlike Shift
    // and Control below.
    k.alt = held.alt || k.vk == kMenu;
    // For Shift's own event, down decides whatever held says: true on the press, false on the
    // release.
    if (k.vk == kShift) k.shift = down;
    if (k.vk == kControl) k.ctrl = down;
    // A release types nothing, so its text keeps the zeros it was made with.
    if (down) sjis_text_of(typed, character, k.text);
    return k;
}

} // namespace pelorin::keysyms
