// Texts of dialogs: line breaking of static text and labels with mnemonics.
#include "tests/support/dialog_fixture.h"

#include "platform/text/font.h"
#include "platform/user/controls/wrap.h"
#include "platform/user/look.h"

namespace {

using namespace dialog_test;
using pelorin::text::sjis_to_utf8;
using pelorin::text::utf8_to_sjis;

// Eight pixels a byte: a double-byte character is sixteen.
std::vector<std::string> wrapped(const std::string& utf8, int width) {
    std::string s = utf8_to_sjis(utf8);
    std::vector<std::string> out;
    for (const auto& l : pelorin::user::controls::wrap_text(
             s, width, [](std::string_view piece) { return static_cast<int>(piece.size()) * 8; }))
        out.push_back(sjis_to_utf8(std::string_view(s).substr(l.begin, l.end - l.begin)));
    return out;
}

struct WrapCase {
    const char* text;
    int width;
    std::vector<std::string> lines;
};

TEST(DialogWrap, LinesAreFilledAndKinsokuMovesTheFewestCharacters) {
    const WrapCase cases[] = {
        // Filled as far as each line goes, inside a katakana word too.
        {"あいうえお", 48, {"あいう", "えお"}},
        {"このスクリーンを", 96, {"このスクリー", "ンを"}},
        {"このスクリーンを", 80, {"このスク", "リーンを"}},
        // Kinsoku: what may not start a line takes the character before it along...
        {"あいう。えお", 48, {"あい", "う。え", "お"}},
        {"あいうっと", 48, {"あい", "うっと"}},
        {"あいうー", 48, {"あい", "うー"}},
        {"あいうｯと", 48, {"あい", "うｯと"}},
        // ...and one that may not end it goes along itself.
        {"あい（う", 48, {"あい", "（う"}},
        {"あいう」。え", 48, {"あい", "う」。", "え"}},
        // Single-byte text breaks at blanks only, next to a double-byte character at either side.
        {"hello world foo", 96, {"hello world", "foo"}},
        {"ab cd", 24, {"ab", "cd"}},
        {"a CONTROL.INI", 96, {"a", "CONTROL.INI"}},
        {"Windows画面", 64, {"Windows", "画面"}},
        {"画面Windows", 64, {"画面", "Windows"}},
        {"ｷｬﾝｾﾙｷｬﾝｾﾙ", 40, {"ｷｬﾝｾﾙ", "ｷｬﾝｾﾙ"}},
        // A single-byte word longer than the line is cut where it fills it.
        {"abcdefghij", 40, {"abcde", "fghij"}},
        {"a\nb", 100, {"a", "b"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"", 100, {}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(DialogLabel, TheMnemonicLetterIsUnderlinedAndItsKanaHidden) {
    pelorin::user::look::Label l =
        pelorin::user::look::parse_label(utf8_to_sjis("ﾊﾟｽﾜｰﾄﾞの設定(\x1eS\x1fｾ)..."));
    EXPECT_EQ(sjis_to_utf8(l.shown), "ﾊﾟｽﾜｰﾄﾞの設定(S)...");
    EXPECT_EQ(l.mnemonic, 'S');
    EXPECT_EQ(l.kana, '\xbe'); // ｾ
    ASSERT_GE(l.underline, 0);
    EXPECT_EQ(l.shown[static_cast<size_t>(l.underline)], 'S');
    EXPECT_EQ(pelorin::user::look::mnemonic_of(utf8_to_sjis("パスワード オプション")), 0);
    EXPECT_EQ(pelorin::user::look::mnemonic_of("(\x1eh\x1f\xcd)"), 'H');
}

} // namespace
