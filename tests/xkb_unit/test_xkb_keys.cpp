// Keys through the compositor's keymap: the virtual key, the modifiers and the
// Shift_JIS text, the same as X11 gives for the same keys (x11.xkb_versus_x11
// checks every key of these layouts against X11 itself).
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "keymap_fixture.h"

namespace {

using namespace xkb_test;
using pelorin::xkb::Keyboard;
using pelorin::xkb::KeymapNames;

// One row of a test table: the key event and keyboard state to feed in, then the result to expect.
// Designated initializers must follow the order of the members, so a new member has to go where
// the existing rows can still name theirs in order. A member left out of a row keeps its default,
// and that default is checked as well: a row without text expects no text, and one without alt
// expects alt to be false.
struct KeyCase {
    const char* what;
    uint32_t code;
    // The first two are modifier masks, built from the fixture's constants. The group is a
    // zero-based index into the layout list, so with "us,ru" group 0 is us and group 1 is ru.
    uint32_t depressed = 0, locked = 0, group = 0;
    bool pressed = true;
    // What the key gives.
    uint16_t vk = 0;
    // Bytes in Shift_JIS, not UTF-8, with the empty string for a key that types nothing. The
    // expected text ends at its first NUL, so a row cannot ask for a NUL character.
    const char* text = "";
    // The modifiers as the event itself should report them, which can differ from the mask passed
    // in: pressing Shift with an empty mask expects shift to be true.
    bool shift = false, ctrl = false, alt = false;
};

// Runs all rows through a single Keyboard, loaded once. Each row sets the modifiers and the group
// afresh before its key, so a row need not undo what the row before it set.
void check(const KeymapNames& names, const std::vector<KeyCase>& cases) {
    Keyboard keyboard;
    load(keyboard, names);
    for (const KeyCase& c : cases) {
        // Rows share the same expectation lines below, so without this trace a failure would not
        // tell which layout and which row it came from.
        SCOPED_TRACE(std::string(names.layout) + "(" + names.variant + "): " + c.what);
        // The masks give the state before the key takes effect, so this has to come before the key
        // lookup. A row for a modifier's own press therefore leaves that modifier out of the mask,
        // and a row for its release still has it in.
        keyboard.set_modifiers(c.depressed, 0, c.locked, c.group);
        const auto k = keyboard.key(c.code, c.pressed);
        // Guards the dereferences below. A fatal assertion returns from this function only: the
        // remaining rows of the table are skipped, but a test that calls check again still runs
        // its next table.
        ASSERT_TRUE(k);
        EXPECT_EQ(k->vk, c.vk);
        // Building a string makes this a comparison of contents rather than of pointers.
        EXPECT_EQ(std::string(k->text), c.text);
        EXPECT_EQ(k->shift, c.shift);
        EXPECT_EQ(k->ctrl, c.ctrl);
        EXPECT_EQ(k->alt, c.alt);
    }
}

TEST(XkbKeys, AUsLayoutWithItsModifiers) {
    // Shift and Caps Lock change the text but not the virtual key, and together they cancel out on
    // a letter. Control keeps the low five bits of the character: 'a' is 0x61 and gives 0x01, '['
    // is 0x5B and gives 0x1B. Left and right modifier keys share one virtual key. Releasing Shift
    // or Ctrl reports that modifier as already up although its bit is still in the mask, whereas
    // releasing Alt still reports alt.
    check(
        {.layout = "us"},
        {
            {.what = "a", .code = KEY_A, .vk = 'A', .text = "a"},
            {.what = "a released types nothing", .code = KEY_A, .pressed = false, .vk = 'A'},
            {.what = "Shift+a", .code = KEY_A, .depressed = kShift, .vk = 'A', .text = "A", .shift = true},
            {.what = "Caps Lock a", .code = KEY_A, .locked = kLock, .vk = 'A', .text = "A"},
            {.what = "Caps Lock Shift+a",
             .code = KEY_A,
             .depressed = kShift,
             .locked = kLock,
             .vk = 'A',
             .text = "a",
             .shift = true},
            {.what = "Caps Lock leaves digits", .code = KEY_1, .locked = kLock, .vk = '1', .text = "1"},
            {.what = "Shift+1", .code = KEY_1, .depressed = kShift, .vk = '1', .text = "!", .shift = true},
            {.what = "Ctrl+a", .code = KEY_A, .depressed = kCtrl, .vk = 'A', .text = "\x01", .ctrl = true},
            {.what = "Ctrl+[",
             .code = KEY_LEFTBRACE,
             .depressed = kCtrl,
             .vk = 0xDB,
             .text = "\x1b",
             .ctrl = true},
            {.what = "Ctrl+2 types NUL, no text", .code = KEY_2, .depressed = kCtrl, .vk = '2', .ctrl = true},
            {.what = "Ctrl+8 types Delete, no text",
             .code = KEY_8,
             .depressed = kCtrl,
             .vk = '8',
             .ctrl = true},
            {.what = "Alt+a", .code = KEY_A, .depressed = kAlt, .vk = 'A', .text = "a", .alt = true},
            {.what = "Shift pressed", .code = KEY_LEFTSHIFT, .vk = 0x10, .shift = true},
            {.what = "Shift released",
             .code = KEY_RIGHTSHIFT,
             .depressed = kShift,
             .pressed = false,
             .vk = 0x10},
            {.what = "Ctrl pressed", .code = KEY_LEFTCTRL, .vk = 0x11, .ctrl = true},
            {.what = "Ctrl released",
             .code = KEY_RIGHTCTRL,
             .depressed = kCtrl,
             .pressed = false,
             .vk = 0x11},
            {.what = "Alt released keeps alt",
             .code = KEY_LEFTALT,
             .depressed = kAlt,
             .pressed = false,
             .vk = 0x12,
             .alt = true},
            {.what = "Caps Lock", .code = KEY_CAPSLOCK, .vk = 0x14},
            {.what = "Return", .code = KEY_ENTER, .vk = 0x0D, .text = "\r"},
            {.what = "Escape", .code = KEY_ESC, .vk = 0x1B, .text = "\x1b"},
            {.what = "Tab", .code = KEY_TAB, .vk = 0x09, .text = "\t"},
            {.what = "Shift+Tab", .code = KEY_TAB, .depressed = kShift, .vk = 0x09, .shift = true},
            {.what = "BackSpace", .code = KEY_BACKSPACE, .vk = 0x08, .text = "\b"},
            {.what = "Delete types nothing", .code = KEY_DELETE, .vk = 0x2E},
            {.what = "Space", .code = KEY_SPACE, .vk = 0x20, .text = " "},
            {.what = "Home", .code = KEY_HOME, .vk = 0x24},
            {.what = "Left", .code = KEY_LEFT, .vk = 0x25},
            {.what = "Page Down", .code = KEY_PAGEDOWN, .vk = 0x22},
            {.what = "F1", .code = KEY_F1, .vk = 0x70},
            {.what = "F10", .code = KEY_F10, .vk = 0x79},
            {.what = "F12", .code = KEY_F12, .vk = 0x7B},
            {.what = "Alt+F4", .code = KEY_F4, .depressed = kAlt, .vk = 0x73, .alt = true},
            {.what = "minus", .code = KEY_MINUS, .vk = 0xBD, .text = "-"},
            {.what = "Shift+slash",
             .code = KEY_SLASH,
             .depressed = kShift,
             .vk = 0xBF,
             .text = "?",
             .shift = true},
            {.what = "grave", .code = KEY_GRAVE, .vk = 0xC0, .text = "`"},
            {.what = "apostrophe", .code = KEY_APOSTROPHE, .vk = 0xDE, .text = "'"},
            {.what = "a key with no keysym", .code = KEY_ZENKAKUHANKAKU, .vk = 0},
        });
}

TEST(XkbKeys, TheKeypadWithAndWithoutNumLock) {
    // With Num Lock a digit key gives 0x60 plus the digit, so 4 is 0x64, and types it. Without Num
    // Lock the same key gives the virtual key of the navigation key, 0x25 as for Left, and no
    // text. Shift undoes Num Lock but is still reported. The operator keys and Enter type their
    // text with no lock set.
    check(
        {.layout = "us"},
        {
            {.what = "4 with Num Lock", .code = KEY_KP4, .locked = kNumLock, .vk = 0x64, .text = "4"},
            {.what = "4 without", .code = KEY_KP4, .vk = 0x25},
            {.what = "0 with Num Lock", .code = KEY_KP0, .locked = kNumLock, .vk = 0x60, .text = "0"},
            {.what = "0 without", .code = KEY_KP0, .vk = 0x2D},
            {.what = "5 without", .code = KEY_KP5, .vk = 0x0C},
            {.what = "Shift+4 with Num Lock is the arrow",
             .code = KEY_KP4,
             .depressed = kShift,
             .locked = kNumLock,
             .vk = 0x25,
             .shift = true},
            {.what = "decimal with Num Lock", .code = KEY_KPDOT, .locked = kNumLock, .vk = 0x6E, .text = "."},
            {.what = "decimal without", .code = KEY_KPDOT, .vk = 0x2E},
            {.what = "Enter", .code = KEY_KPENTER, .vk = 0x0D, .text = "\r"},
            {.what = "multiply", .code = KEY_KPASTERISK, .vk = 0x6A, .text = "*"},
            {.what = "divide", .code = KEY_KPSLASH, .vk = 0x6F, .text = "/"},
            {.what = "add", .code = KEY_KPPLUS, .vk = 0x6B, .text = "+"},
            {.what = "subtract", .code = KEY_KPMINUS, .vk = 0x6D, .text = "-"},
            {.what = "Num Lock", .code = KEY_NUMLOCK, .vk = 0x90},
        });
}

TEST(XkbKeys, AJapaneseLayout) {
    // A virtual key of 0 does not mean that nothing is typed: at and colon have text but no
    // virtual key, while Henkan and Zenkaku/Hankaku have neither. The yen and ro keys share 0xDC
    // and the byte 0x5C, which is the place of the yen sign in the Japanese single-byte set; only
    // Shift tells ro apart in these rows.
    check(
        {.layout = "jp"},
        {
            {.what = "a", .code = KEY_A, .vk = 'A', .text = "a"},
            {.what = "Shift+2", .code = KEY_2, .depressed = kShift, .vk = '2', .text = "\"", .shift = true},
            {.what = "the yen key", .code = KEY_YEN, .vk = 0xDC, .text = "\\"},
            {.what = "the ro key", .code = KEY_RO, .vk = 0xDC, .text = "\\"},
            {.what = "Shift+ro", .code = KEY_RO, .depressed = kShift, .vk = 0xDC, .text = "_", .shift = true},
            {.what = "at", .code = KEY_LEFTBRACE, .vk = 0, .text = "@"},
            {.what = "colon", .code = KEY_APOSTROPHE, .vk = 0, .text = ":"},
            {.what = "Henkan", .code = KEY_HENKAN, .vk = 0},
            {.what = "Zenkaku/Hankaku", .code = KEY_GRAVE, .vk = 0},
        });
}

// Kana as a second layout, the way a kana mode is set up: the letters keep
// their virtual keys and type half-width katakana.
TEST(XkbKeys, KanaAsASecondLayout) {
    // Variants pair with layouts by position, so ",kana" leaves the first jp plain and makes the
    // second one kana, chosen by group 1. Half-width katakana are single bytes from 0xA1 to 0xDF
    // in Shift_JIS, hence one escape for each text. The last row goes back to group 0 on the same
    // keyboard, to show that the kana group does not stick.
    check({.layout = "jp,jp", .variant = ",kana"},
          {
              {.what = "a is chi", .code = KEY_A, .group = 1, .vk = 'A', .text = "\xc1"},
              {.what = "3 is a", .code = KEY_3, .group = 1, .vk = '3', .text = "\xb1"},
              {.what = "Shift+3 is small a",
               .code = KEY_3,
               .depressed = kShift,
               .group = 1,
               .vk = '3',
               .text = "\xa7",
               .shift = true},
              {.what = "the voiced sound mark", .code = KEY_LEFTBRACE, .group = 1, .vk = 0, .text = "\xde"},
              {.what = "the prolonged sound mark", .code = KEY_YEN, .group = 1, .vk = 0xDC, .text = "\xb0"},
              {.what = "Shift+period is the full stop",
               .code = KEY_DOT,
               .depressed = kShift,
               .group = 1,
               .vk = 0xBE,
               .text = "\xa1",
               .shift = true},
              {.what = "Ctrl+c is still Ctrl+C",
               .code = KEY_C,
               .depressed = kCtrl,
               .group = 1,
               .vk = 'C',
               .text = "\x03",
               .ctrl = true},
              {.what = "the first layout again", .code = KEY_A, .group = 0, .vk = 'A', .text = "a"},
          });
}

// A kana layout alone has no Latin letters: X11 gives such keys no
// virtual key either.
TEST(XkbKeys, KanaAlone) {
    // The A key types the same byte 0xC1 as in the two-layout test, but its virtual key is now 0,
    // as there is no plain jp layout beside it to supply the letter. Return does not depend on
    // letters and keeps its virtual key.
    check({.layout = "jp", .variant = "kana"},
          {
              {.what = "a is chi", .code = KEY_A, .vk = 0, .text = "\xc1"},
              {.what = "Return", .code = KEY_ENTER, .vk = 0x0D, .text = "\r"},
          });
}

// Control reaches for the first layout that has an ASCII character there,
// as X's lookup does.
TEST(XkbKeys, ControlInANonLatinLayout) {
    // Group 1 is ru, yet the virtual key is the 'A' of the us layout. Without Control the expected
    // text is empty; with Control the same key finds the Latin a and types 0x01.
    check({.layout = "us,ru"},
          {
              {.what = "Cyrillic ef types nothing in Shift_JIS", .code = KEY_A, .group = 1, .vk = 'A'},
              {.what = "Ctrl+a",
               .code = KEY_A,
               .depressed = kCtrl,
               .group = 1,
               .vk = 'A',
               .text = "\x01",
               .ctrl = true},
          });
    // The group stays 0, so ru is active. This key is a Cyrillic letter there and u umlaut in de,
    // so the search through the layouts ends without an ASCII character. The key event is still
    // delivered, with ctrl set but no virtual key and no text.
    check({.layout = "ru,de"}, {
                                   {.what = "no layout with ASCII there",
                                    .code = KEY_LEFTBRACE,
                                    .depressed = kCtrl,
                                    .vk = 0,
                                    .ctrl = true},
                               });
}

// Dead keys type their spacing accent at once, as with X's lookup.
TEST(XkbKeys, DeadKeys) {
    // One press is enough for the accent to appear; no row sends a second key to combine with it.
    // Only an accent that exists in ASCII gives text, so the same key types a grave with Shift and
    // nothing for the acute without it.
    check({.layout = "de"}, {
                                {.what = "dead circumflex", .code = KEY_GRAVE, .vk = 0, .text = "^"},
                                {.what = "dead grave",
                                 .code = KEY_EQUAL,
                                 .depressed = kShift,
                                 .vk = 0,
                                 .text = "`",
                                 .shift = true},
                                {.what = "dead acute is not ASCII", .code = KEY_EQUAL, .vk = 0},
                                {.what = "u umlaut is not ASCII", .code = KEY_LEFTBRACE, .vk = 0},
                            });
}

} // namespace
