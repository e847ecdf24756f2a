// Shift_JIS (CP932) to Unicode and back.
#include <cctype>

#include <gtest/gtest.h>

#include "platform/text/font.h"
#include "tests/support/param_names.h"

namespace pelorin::text {
namespace {

struct SjisCase {
    const char* sjis;
    const char* utf8;
};

// Named by the text: ASCII letters and digits as they are, every other
// code point as U and its hex digits (a test name is ASCII).
void PrintTo(const SjisCase& c, std::ostream* os) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.utf8);
    while (*p) {
        if (std::isalnum(*p)) {
            *os << *p++;
            continue;
        }
        const int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        unsigned code = *p++ & (extra ? 0x3F >> extra : 0x7F);
        for (int i = 0; i < extra && *p; ++i) code = (code << 6) | (*p++ & 0x3F);
        *os << " U" << std::hex << std::uppercase << code << std::dec << ' ';
    }
}

class SjisToUtf8 : public testing::TestWithParam<SjisCase> {};

TEST_P(SjisToUtf8, ConvertsAndRoundTrips) {
    const SjisCase& c = GetParam();
    EXPECT_EQ(sjis_to_utf8(c.sjis), c.utf8);
    EXPECT_EQ(utf8_to_sjis(c.utf8), c.sjis);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SjisToUtf8,
    testing::Values(SjisCase{"\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68", "パスワード"},
                    SjisCase{"\xb7\xac\xdd\xbe\xd9", "ｷｬﾝｾﾙ"},
                    SjisCase{"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", "ＭＳ ゴシック"},
                    SjisCase{"Pelorin \x82\xcc\x90\xdd\x92\xe8", "Pelorin の設定"},
                    // CP932 keeps 0x5C a backslash, and control bytes pass through.
                    SjisCase{"C:\\WINDOWS", "C:\\WINDOWS"}, SjisCase{"(\x1eS\x1f\xbe)", "(\x1eS\x1fｾ)"}),
    pelorin::test::NameFromPrint());

TEST(SjisToUnicode, HalfWidthKatakanaAreSingleBytes) {
    EXPECT_EQ(sjis_to_unicode("\xb7\xac\xdd\xbe\xd9"), U"\uFF77\uFF6C\uFF9D\uFF7E\uFF99");
    // Half-width katakana next to a double-byte character keep their own cell.
    EXPECT_EQ(sjis_to_unicode("\xca\xdf\x83\x70"), U"\uFF8A\uFF9F\u30D1");
}

TEST(SjisToUnicode, BytesWithoutMappingBecomeReplacementCharacters) {
    struct Case {
        std::string_view sjis;
        std::u32string_view unicode;
    } cases[] = {
        {"\x80", U"\uFFFD"},        // unassigned single byte
        {"A\x83", U"A\uFFFD"},      // lead byte cut off at the end
        {"\x83\x20Z", U"\uFFFD Z"}, // lead byte with a blank as trail
        {std::string_view("\x83\x00", 2), std::u32string_view(U"\uFFFD\0", 2)},
        {"\xfd\xfe\xff", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sjis_to_unicode(c.sjis), c.unicode) << testing::PrintToString(std::string(c.sjis));
}

TEST(Utf8ToSjis, UnmappableAndBrokenInputBecomesQuestionMarks) {
    EXPECT_EQ(utf8_to_sjis("a\xF0\x9F\x98\x80"
                           "b"),
              "a?b"); // an emoji has no Shift_JIS
    EXPECT_EQ(utf8_to_sjis("a\xff"
                           "b"),
              "a?b");                         // not UTF-8 at all
    EXPECT_EQ(utf8_to_sjis("\xe3\x83"), "?"); // cut-off sequence
    EXPECT_EQ(utf8_to_sjis(""), "");
}

TEST(Utf8ToSjis, LongTextIsConvertedWhole) {
    std::string utf8;
    std::string sjis;
    for (int i = 0; i < 500; ++i) {
        utf8 += "パ";
        sjis += "\x83\x70";
    }
    EXPECT_EQ(utf8_to_sjis(utf8), sjis);
}

} // namespace
} // namespace pelorin::text
