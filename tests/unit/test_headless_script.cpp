// The input-script language: which lines it takes, what they mean, and what
// it says about the lines it refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/keys.h"
#include "platform/backend/headless/script.h"

using pelorin::Point;
using pelorin::backend::Button;
using pelorin::backend::KeyInfo;
using namespace pelorin::backend::headless;

namespace {

// On a parse failure this records the error and returns an empty list, so the caller's check on
// the count stops the test before it indexes anything.
std::vector<Command> parse_ok(const std::string& text) {
    std::string error;
    auto commands = parse_script(text, "PELORIN_SCRIPT", error);
    EXPECT_TRUE(commands) << error;
    return commands ? *commands : std::vector<Command>{};
}

} // namespace

TEST(HeadlessScript, ParsesEveryCommand) {
    // Also covers a byte order mark, a CRLF ending, indentation and a comment after a command;
    // none of them may end up in a command.
    const auto cmds = parse_ok("\xEF\xBB\xBF# a comment\n"
                               "\n"
                               "wait 1000\r\n"
                               "  pause 20   # settle\n"
                               "move -5 7\n"
                               "click right 10 20\n"
                               "click middle\n"
                               "down left\n"
                               "up right\n"
                               "key shift+Tab\n"
                               "type Hi #1\n"
                               "shot  out dir/a b.png \n");
    // Twelve lines, of which the comment and the blank one give no command.
    ASSERT_EQ(cmds.size(), 10u);
    using K = Command::Kind;
    EXPECT_EQ(cmds[0].kind, K::Wait);
    EXPECT_EQ(cmds[0].ms, 1000u);
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[1].kind, K::Pause);
    EXPECT_EQ(cmds[1].ms, 20u);
    EXPECT_EQ(cmds[2].kind, K::Move);
    // The parser keeps coordinates as written, even negative ones. It knows no screen size; the
    // backend does the clamping.
    EXPECT_EQ(cmds[2].pos, (Point{-5, 7}));
    EXPECT_EQ(cmds[3].kind, K::Click);
    EXPECT_EQ(cmds[3].button, Button::Right);
    EXPECT_EQ(cmds[3].pos, (Point{10, 20}));
    EXPECT_EQ(cmds[4].button, Button::Middle);
    // Without coordinates the position is absent, not (0, 0), so a click in place differs from a
    // click in the corner.
    EXPECT_FALSE(cmds[4].pos);
    EXPECT_EQ(cmds[5].kind, K::Down);
    EXPECT_EQ(cmds[6].kind, K::Up);
    EXPECT_EQ(cmds[6].button, Button::Right);
    // Modifiers are flags on the one key, not keys of their own. The extra presses are made when
    // the command is played.
    ASSERT_EQ(cmds[7].keys.size(), 1u);
    EXPECT_EQ(cmds[7].keys[0].vk, 0x09);
    EXPECT_TRUE(cmds[7].keys[0].shift);
    // `type` keeps the rest of the line, '#' included.
    ASSERT_EQ(cmds[8].keys.size(), 5u);
    EXPECT_STREQ(cmds[8].keys[3].text, "#");
    EXPECT_EQ(cmds[9].kind, K::Shot);
    // Blanks around the name are dropped, those within it are kept.
    EXPECT_EQ(cmds[9].path, "out dir/a b.png");
}

// One bad line makes the parser refuse the whole script, even with valid lines before and after
// it.
TEST(HeadlessScript, RefusesBadLinesNamingThem) {
    // Some rules the cases fix: command names are case sensitive, numbers must be whole and use up
    // their word, and a coordinate too big for an int is refused, not wrapped. A character that
    // cannot be typed is quoted whole, while bytes that are not UTF-8 get a fixed text.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"Wait 3", "unknown command 'Wait'"},
        {"wait", "wait: expected a number of milliseconds"},
        {"wait -5", "wait: '-5' is not a number of milliseconds"},
        {"wait 1.5", "wait: '1.5' is not a number of milliseconds"},
        {"wait 10 20", "wait: expected a number of milliseconds"},
        {"pause x", "pause: 'x' is not a number of milliseconds"},
        {"move 1", "move: expected X Y"},
        {"move 1 y", "move: 'y' is not a coordinate"},
        {"move 99999999999 1", "move: '99999999999' is not a coordinate"},
        {"click up", "click: unknown button 'up' (left, right or middle)"},
        {"click left 5", "click: expected BUTTON [X Y]"},
        {"down", "down: expected BUTTON"},
        {"up left 1 2", "up: expected BUTTON"},
        {"key", "key: expected one key name"},
        {"key Jump", "key: unknown key 'Jump'"},
        {"key F13", "key: unknown key 'F13'"},
        {"key ctrl+", "key: unknown key 'ctrl+'"},
        {"key a b", "key: expected one key name"},
        {"type", "type: nothing to type"},
        {"type a\x01", "type: cannot type '\x01'"},
        {"type \xF0\x9F\x98\x80", "type: cannot type '\xF0\x9F\x98\x80'"},
        {"type \xFF", "type: cannot type 'invalid UTF-8'"},
        {"shot   ", "shot: expected a file name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(
            parse_script(std::string("wait 1\n# note\n") + c.line + "\nwait 2\n", "PELORIN_SCRIPT", error))
            << c.line;
        EXPECT_EQ(error, std::string("PELORIN_SCRIPT line 3: ") + c.error) << c.line;
    }
}

// A name is either a single character or a key's name, with optional modifiers before it. A
// character that needs Shift sets it by itself, so "A" and "shift+a" give the same key.
TEST(HeadlessKeys, NamesGiveKeyCodesAndTypedBytes) {
    // vk is the Windows virtual key and text the bytes it types. Ctrl or Alt leaves the text
    // empty, as do keys such as Home and F1. Symbols follow the US layout: "!" is the 1 key, 0x31,
    // with Shift. Characters with no key have vk 0 and carry only their text, in Shift-JIS.
    const struct {
        const char* name;
        uint16_t vk;
        bool shift, ctrl, alt;
        const char* text;
    } cases[] = {
        {"a", 0x41, false, false, false, "a"},
        {"A", 0x41, true, false, false, "A"},
        {"shift+a", 0x41, true, false, false, "A"},
        {"z", 0x5A, false, false, false, "z"},
        {"7", 0x37, false, false, false, "7"},
        {"!", 0x31, true, false, false, "!"},
        {"shift+1", 0x31, true, false, false, "!"},
        {"/", 0xBF, false, false, false, "/"},
        {"?", 0xBF, true, false, false, "?"},
        {"#", 0x33, true, false, false, "#"},
        {"+", 0xBB, true, false, false, "+"},
        {"\"", 0xDE, true, false, false, "\""},
        {"Return", 0x0D, false, false, false, "\r"},
        {"return", 0x0D, false, false, false, "\r"},
        {"Escape", 0x1B, false, false, false, "\x1b"},
        {"ctrl+Escape", 0x1B, false, true, false, ""},
        {"Tab", 0x09, false, false, false, "\t"},
        {"shift+Tab", 0x09, true, false, false, "\t"},
        {"space", 0x20, false, false, false, " "},
        {"BackSpace", 0x08, false, false, false, "\b"},
        {"Delete", 0x2E, false, false, false, ""},
        {"Home", 0x24, false, false, false, ""},
        {"End", 0x23, false, false, false, ""},
        {"Left", 0x25, false, false, false, ""},
        {"Up", 0x26, false, false, false, ""},
        {"Right", 0x27, false, false, false, ""},
        {"Down", 0x28, false, false, false, ""},
        {"F1", 0x70, false, false, false, ""},
        {"F4", 0x73, false, false, false, ""},
        {"alt+F4", 0x73, false, false, true, ""},
        {"alt+s", 0x53, false, false, true, ""},
        {"ctrl+shift+x", 0x58, true, true, false, ""},
        {"\xE3\x81\x82", 0, false, false, false, "\x82\xA0"}, // hiragana a
        {"\xEF\xBD\xB1", 0, false, false, false, "\xB1"},     // half-width katakana a
    };
    for (const auto& c : cases) {
        const std::optional<KeyInfo> k = key_from_name(c.name);
        // Must stop on a failure, because the lines below dereference the result.
        ASSERT_TRUE(k) << c.name;
        EXPECT_EQ(k->vk, c.vk) << c.name;
        EXPECT_EQ(k->shift, c.shift) << c.name;
        EXPECT_EQ(k->ctrl, c.ctrl) << c.name;
        EXPECT_EQ(k->alt, c.alt) << c.name;
        EXPECT_STREQ(k->text, c.text) << c.name;
    }
}

TEST(HeadlessKeys, TypedTextIsOneKeyPerCharacter) {
    std::vector<KeyInfo> keys;
    std::string bad;
    // Six bytes of UTF-8 but four characters, the last one taking three bytes.
    ASSERT_TRUE(keys_for_text("aB \xE6\xBC\xA2", keys, bad)); // ends with a kanji
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].vk, 0x41);
    EXPECT_FALSE(keys[0].shift);
    EXPECT_EQ(keys[1].vk, 0x42);
    // Capital letters bring their own Shift; the text does not have to spell it out.
    EXPECT_TRUE(keys[1].shift);
    EXPECT_STREQ(keys[1].text, "B");
    EXPECT_EQ(keys[2].vk, 0x20);
    // The three UTF-8 bytes become two in Shift-JIS, and both travel in one key.
    EXPECT_STREQ(keys[3].text, "\x8A\xBF");
}
