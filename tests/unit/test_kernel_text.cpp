// Code page 932 text functions, wsprintf and LoadString.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/unit/fixture_resources.h"
#include "win16.h"

namespace {

// Formats into a buffer larger than the 1024 bytes wsprintf may fill, and checks for each call
// that the result equals the length of the text written, without its terminator.
template <typename... Args>
std::string format(const char* f, Args... args) {
    char buf[1100];
    const int16_t n = wsprintf(buf, f, args...);
    EXPECT_EQ(static_cast<size_t>(n), std::string(buf).size());
    return buf;
}

// Reduces a comparison to -1, 0 or 1, because for lstrcmp only the sign is checked; the lstrcmpi
// table compares the exact result.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(KernelText, LstrcmpiFoldsAsciiLettersButNeverDoubleByteCharacters) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // "B" against "a" gives 1 only if both are folded first: the raw bytes 0x42 and 0x61 would
    // order them the other way.
    const Case cases[] = {
        {"PWProtected", "pwprotected", 0},
        {"abc", "ABD", -1},
        {"B", "a", 1},
        {"ab", "ABC", -1},
        {"", "", 0},
        // 0x83 0x70 and 0x83 0x50 differ only in what a byte-wise fold would
        // take for the case of 'p'/'P'.
        {"\x83\x70", "\x83\x50", 1},
        {"\x82\x6c\x82\x72", "\x82\x4c\x82\x52", 1},
        {"x\x83\x70Y", "X\x83\x70y", 0},
        {"\x83\x70", "\x83\x70", 0},
        {"a\x83", "A\x83", 0},
        {nullptr, "", 0},
    };
    // Each pair is also compared the other way round with the result negated, so null is tried as
    // either argument.
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.expected) << (c.a ? c.a : "NULL") << " vs " << c.b;
        EXPECT_EQ(lstrcmpi(c.b, c.a), -c.expected) << c.b << " vs " << (c.a ? c.a : "NULL");
    }
    EXPECT_EQ(sign(lstrcmp("abc", "ABC")), 1);
    EXPECT_EQ(lstrcmp("\x83\x70", "\x83\x70"), 0);
    // As unsigned bytes 0x83 is 131, above 'a' at 97; as a signed char it would be -125 and sort
    // below.
    EXPECT_EQ(sign(lstrcmp("\x83\x70", "a")), 1); // bytes compare unsigned
}

TEST(KernelText, AnsiUpperChangesAsciiLettersOnly) {
    // "ab", パ (trail 'p'), "cd", Ｍ (trail 'l'), ｱ (half-width, one byte), "z",
    // and a lead byte cut off by the terminator.
    char text[] = "ab\x83\x70"
                  "cd\x82\x6c\xb1z\x83";
    EXPECT_EQ(AnsiUpper(text), text);
    // The trail bytes 0x70 and 0x6c equal 'p' and 'l' and must not be folded, while the "z" after
    // the one-byte 0xb1 must be: taking 0xb1 for a lead byte would skip it.
    EXPECT_STREQ(text, "AB\x83\x70"
                       "CD\x82\x6c\xb1Z\x83");

    char ascii[] = "control.ini [ScreenSaver] 09_~";
    AnsiUpper(ascii);
    EXPECT_STREQ(ascii, "CONTROL.INI [SCREENSAVER] 09_~");

    // A value that fits in 16 bits is one character, as in Win16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))),
              uintptr_t{'Q'});
}

TEST(KernelText, AnsiNextStepsOverWholeCharacters) {
    // Offsets: 'a' at 0, a double-byte character at 1 and 2, a half-width one at 3, a lone lead
    // byte at 4, the terminator at 5. The steps therefore land on 1, 3, 4 and 5.
    const char text[] = "a\x83\x70\xb1\x83";
    const char* p = text;
    p = AnsiNext(p);
    EXPECT_EQ(p, text + 1);
    p = AnsiNext(p);
    EXPECT_EQ(p, text + 3);
    p = AnsiNext(p);
    EXPECT_EQ(p, text + 4);
    p = AnsiNext(p); // a lead byte before the terminator is one byte
    EXPECT_EQ(p, text + 5);
    // At the terminator the pointer stays put, so a loop over the text cannot step past its end.
    EXPECT_EQ(AnsiNext(p), p);

    // These are the ends of the two lead byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC; the next list
    // holds their outer neighbours 0x80, 0xA0, 0xDF and 0xFD.
    for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
    for (int b : {0x00, 0x41, 0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFF})
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b))) << b;
}

TEST(KernelText, CopyConcatenateAndLength) {
    char buf[32];
    EXPECT_EQ(lstrcpy(buf, "control"), buf);
    EXPECT_EQ(lstrcat(buf, ".ini"), buf);
    EXPECT_STREQ(buf, "control.ini");
    EXPECT_EQ(lstrlen(buf), 11);
    EXPECT_EQ(lstrlen("\x83\x70\x83\x58"), 4); // bytes, not characters
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(KernelText, WsprintfFormatsLikeA16BitProgram) {
    EXPECT_EQ(format("%u", 0), "0");
    EXPECT_EQ(format("%u", 1001), "1001");
    EXPECT_EQ(format("%u", 65535), "65535");
    EXPECT_EQ(format("%u", -1), "65535"); // a UINT is 16 bits
    // Only the low 16 bits count: 70000 - 65536 = 4464. The l forms below keep all 32 bits.
    EXPECT_EQ(format("%u", 70000), "4464");
    EXPECT_EQ(format("%d", 65535), "-1"); // and so is an int
    EXPECT_EQ(format("%i|%d", -32768, 32767), "-32768|32767");
    EXPECT_EQ(format("%lu", 4000000000u), "4000000000");
    EXPECT_EQ(format("%ld", -100000), "-100000");
    EXPECT_EQ(format("%x %X %lx", 0xBEEF, 0xbeef, 0x12345678), "beef BEEF 12345678");
    EXPECT_EQ(format("%#x", 255), "0xff");
    // The sign takes one place of the width, so -42 in %05d gets two zeros, not three.
    EXPECT_EQ(format("[%5d][%-5d][%05d][%05u]", 42, 42, -42, 7), "[   42][42   ][-0042][00007]");
    EXPECT_EQ(format("[%6s][%-4s][%s]", "ab", "ab", "\x83\x70"), "[    ab][ab  ][\x83\x70]");
    EXPECT_EQ(format("%c%c", 'O', 'K'), "OK");
    // An unknown conversion loses its percent sign and keeps its letter; a percent sign at the
    // very end is dropped.
    EXPECT_EQ(format("100%% %q"), "100% q");
    EXPECT_EQ(format("tail %"), "tail ");
}

TEST(KernelText, WsprintfStopsAt1024Bytes) {
    const std::string longer(2000, 'x');
    char buf[1100];
    std::fill(std::begin(buf), std::end(buf), '#');
    // The 2000 characters are cut to 1023 plus the terminator at index 1023, and the number after
    // them no longer fits. The mark at index 1024 must survive.
    EXPECT_EQ(wsprintf(buf, "%s%u", longer.c_str(), 5), 1023);
    EXPECT_EQ(buf[1023], '\0');
    EXPECT_EQ(buf[1024], '#');
    EXPECT_EQ(std::string(buf), longer.substr(0, 1023));
}

TEST(KernelText, LoadStringCutsToTheBufferAndKeepsCharactersWhole) {
    char buf[64];
    EXPECT_EQ(LoadString(0, 1001, buf, 13), 11);
    EXPECT_STREQ(buf, "control.ini");
    // Eleven characters and the terminator fill 12 bytes exactly; with 5 bytes only four
    // characters remain.
    EXPECT_EQ(LoadString(0, 1001, buf, 12), 11);
    EXPECT_EQ(LoadString(0, 1001, buf, 5), 4);
    EXPECT_STREQ(buf, "cont");
    EXPECT_EQ(LoadString(0, 1001, buf, 1), 0);
    EXPECT_STREQ(buf, "");

    // The fixture's string 1003 is "パスワード", five double-byte characters.
    EXPECT_EQ(LoadString(0, 1003, buf, 16), 10);
    EXPECT_EQ(LoadString(0, 1003, buf, 5), 4);
    EXPECT_STREQ(buf, "\x83\x70\x83\x58");
    // Three bytes are free beside the terminator, but the second character would need bytes three
    // and four, so only the first is copied.
    EXPECT_EQ(LoadString(0, 1003, buf, 4), 2); // not "パ" plus a lone lead byte
    EXPECT_STREQ(buf, "\x83\x70");

    std::fill(std::begin(buf), std::end(buf), '#');
    // An id that is not in the table gives 0 and an empty string, whereas a buffer size of 0
    // leaves the buffer untouched.
    EXPECT_EQ(LoadString(0, 999, buf, 64), 0);
    EXPECT_EQ(buf[0], '\0');
    buf[0] = '#';
    EXPECT_EQ(LoadString(0, 1001, buf, 0), 0);
    EXPECT_EQ(buf[0], '#');
    // Every fixture string must come back whole, which requires each to be shorter than the
    // 64-byte buffer.
    for (WORD i = 0; i < unit_test::FixtureResources.stringCount; ++i) {
        const RESSTRING& s = unit_test::FixtureResources.strings[i];
        EXPECT_EQ(LoadString(0, s.id, buf, 64), static_cast<int16_t>(std::strlen(s.text))) << s.id;
    }
}

} // namespace
