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
std::vector<std::string> wrapped(const std::string& utf8, int width, int max_lines = 0) {
    std::string s = utf8_to_sjis(utf8);
    std::vector<std::string> out;
    for (const auto& l : pelorin::user::controls::wrap_text(
             s, width, [](std::string_view piece) { return static_cast<int>(piece.size()) * 8; }, max_lines))
        out.push_back(sjis_to_utf8(std::string_view(s).substr(l.begin, l.end - l.begin)));
    return out;
}

struct WrapCase {
    const char* text;
    int width;
    std::vector<std::string> lines;
};

TEST(DialogWrap, JapaneseBreaksBetweenWordsWhereItCanAndNeverAgainstKinsoku) {
    const WrapCase cases[] = {
        // Inside one run of kana there is nothing better than filling the line.
        {"あいうえお", 48, {"あいう", "えお"}},
        {"ｷｬﾝｾﾙｷｬﾝｾﾙ", 40, {"ｷｬﾝｾﾙ", "ｷｬﾝｾﾙ"}},
        // A katakana word stays whole where the line can end before it.
        {"このスクリーンを", 96, {"この", "スクリーンを"}},
        // Closing punctuation never starts a line, and a break after it comes first.
        {"あいう。えお", 48, {"あい", "う。", "えお"}},
        {"あい（う", 48, {"あい", "（う"}},
        {"あいうっと", 48, {"あい", "うっと"}},
        {"あいうー", 48, {"あい", "うー"}},
        // Latin words break at blanks, a file name or a number not at all.
        {"hello world foo", 96, {"hello world", "foo"}},
        {"ab cd", 24, {"ab", "cd"}},
        {"a CONTROL.INI", 96, {"a", "CONTROL.INI"}},
        {"Windows画面", 64, {"Windows", "画面"}},
        // ...unless a word is wider than the line.
        {"abcdefghij", 40, {"abcde", "fghij"}},
        {"a\nb", 100, {"a", "b"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"", 100, {}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

// Breaking between words may take a line more; where the lines are counted
// (a static control's height) the text still gets as few as it can.
TEST(DialogWrap, AGivenNumberOfLinesComesBeforeTheBetterBreaks) {
    EXPECT_EQ(wrapped("あアいイウ山川谷", 64).size(), 3u);
    EXPECT_EQ(wrapped("あアいイウ山川谷", 64, 2).size(), 2u);
    EXPECT_EQ(wrapped("あアいイウ山川谷", 64, 1).size(), 3u)
        << "what cannot fit falls back to the best lines";
}

TEST(DialogLabel, TheMnemonicLetterIsUnderlinedAndItsKanaHidden) {
    pelorin::user::look::Label l =
        pelorin::user::look::parse_label(utf8_to_sjis("ﾊﾟｽﾜｰﾄﾞの設定(\x1eS\x1fｾ)..."));
    EXPECT_EQ(sjis_to_utf8(l.shown), "ﾊﾟｽﾜｰﾄﾞの設定(S)...");
    EXPECT_EQ(l.mnemonic, 'S');
    ASSERT_GE(l.underline, 0);
    EXPECT_EQ(l.shown[static_cast<size_t>(l.underline)], 'S');
    EXPECT_EQ(pelorin::user::look::mnemonic_of(utf8_to_sjis("パスワード オプション")), 0);
    EXPECT_EQ(pelorin::user::look::mnemonic_of("(\x1eh\x1f\xcd)"), 'H');
}

} // namespace
