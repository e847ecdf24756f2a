// The stored form of a password: allowed bytes, the scrambling steps, case,
// Shift_JIS text and lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "password/password.h"
#include "win16.h"

namespace {

std::string Encoded(const std::string& text) {
    char buffer[21] = {};
    std::memcpy(buffer, text.data(), text.size());
    EncodeSaverPassword(buffer);
    return std::string(buffer);
}

std::string Scrambled(const std::string& text) {
    char buffer[21] = {};
    std::memcpy(buffer, text.data(), text.size());
    ScramblePassword(buffer);
    return std::string(buffer);
}

bool Allowed(int b) {
    return (b >= 0x21 && b <= 0x7E && b != 0x3D && b != 0x5B && b != 0x5D) || b == 0x91 || b == 0x92 ||
           b >= 0xA0;
}

TEST(PasswordScrambleByte, KeepsOnlyAllowedResults) {
    int allowed = 0;
    for (int v = 0; v < 256; v++) {
        BYTE b = 0;
        BOOL replaced = ScrambleByte(&b, (int16_t)v);
        if (replaced) {
            allowed++;
            EXPECT_EQ(b, v);
        } else {
            EXPECT_EQ(b, 0) << v;
        }
        EXPECT_EQ(replaced != 0, Allowed(v)) << v;
    }
    EXPECT_EQ(allowed, 189);

    struct Edge {
        int value;
        bool allowed;
    };
    for (Edge e : {Edge{0x20, false},
                   {0x21, true},
                   {0x3D, false},
                   {0x5B, false},
                   {0x5C, true},
                   {0x5D, false},
                   {0x7E, true},
                   {0x7F, false},
                   {0x90, false},
                   {0x91, true},
                   {0x92, true},
                   {0x93, false},
                   {0x9F, false},
                   {0xA0, true},
                   {0xFF, true}}) {
        BYTE b = 0;
        EXPECT_EQ(ScrambleByte(&b, (int16_t)e.value) != 0, e.allowed) << std::hex << e.value;
    }
}

TEST(PasswordScrambleByte, UsesTheLowByteOfTheValueAndZeroChangesNothing) {
    BYTE b = 0x41;
    EXPECT_TRUE(ScrambleByte(&b, 0x0103)); // 0x41 ^ 0x03
    EXPECT_EQ(b, 0x42);
    b = 0x41;
    ScrambleByte(&b, 0x0100); // the low byte is 0
    EXPECT_EQ(b, 0x41);
    b = 0x41;
    EXPECT_FALSE(ScrambleByte(&b, (int16_t)0x7C)); // 0x3D, the equals sign
    EXPECT_EQ(b, 0x41);
}

// Expected forms traced by hand from the steps (edge constant 0x96):
//  "a" -> 'A' 0x41: ^1 = 0x40, ^0x96 = 0xD6.
//  "ab": pass 1 p0 0x41 ^2 ^0x96 = 0xD5; p1 0x42 ^2 ^1 = 0x41, ^0xD5 = 0x94
//        refused; pass 2 p1 0x41 ^2 ^0x96 = 0xD5; p0 0xD5 ^2 = 0xD7, ^0 no-op,
//        ^0xD5 = 0x02 refused.
//  "abc": pass 1 D4 40 42, pass 2 from the right D7 42 D7.
// The longer ones come from the same steps worked out by a separate script.
TEST(PasswordEncode, StepSequencesGiveTheseForms) {
    struct Vector {
        const char* password;
        const char* stored;
    };
    const Vector vectors[] = {
        {"", ""},
        {"a", "\xd6"},
        {"ab", "\xd7\xd5"},
        {"abc", "\xd7\x42\xd7"},
        {"secret", "\xc5\x45\x43\x52\x45\xc7"},
        {"pelorin1", "\x35\xf3\xb6\xfa\xb5\xe7\xae\xe0"},
        {"ABCDEFGHIJKLMNOPQRST",
         "\xd7\x42\x43\x44\x45\x46\x47\x4f\x55\x4a\x4b\x4c\x4d\x4e\x55\x50\x51\x52\x53\xd1"},
        {"12345678901234567890",
         "\xa7\x32\x33\x23\x35\x36\x37\x38\x39\x30\x31\x32\x33\x2d\x35\x36\x37\x29\x39\xb5"},
        {"Secret20CharsLong!!x",
         "\xa2\x67\x22\x61\x33\x76\x22\x53\x43\x3c\x74\x35\x67\x34\x78\x2d\x63\x24\x46\xdd"},
        // パスワード
        {"\x83p\x83X\x83\x8f\x81[\x83h", "\x70\xf3\x73\xf0\xd9\x7e\x57\xfc\x70\xf7"},
    };
    for (const Vector& v : vectors) EXPECT_EQ(Encoded(v.password), std::string(v.stored)) << v.password;
}

TEST(PasswordEncode, ByteThatNoStepMayChangeKeepsItsValue) {
    // 0x01 ^ 1 = 0x00 and 0x01 ^ 0x96 = 0x97 are both refused.
    EXPECT_EQ(Scrambled("\x01"), "\x01");
}

TEST(PasswordEncode, CaseOfLettersMakesNoDifference) {
    EXPECT_EQ(Encoded("abc"), Encoded("ABC"));
    EXPECT_EQ(Encoded("PeLoRiN"), Encoded("pElOrIn"));
    EXPECT_EQ(Encoded("abc"), Scrambled("ABC"));
    EXPECT_NE(Encoded("abc"), Encoded("abd"));
    EXPECT_EQ(lstrcmpi(Encoded("abc").c_str(), Encoded("ABC").c_str()), 0);
}

TEST(PasswordEncode, ShiftJisBytesAreNotUpperCased) {
    // ド is 0x83 0x68: its trail byte is 'h' and must stay 'h'.
    const std::string raw = "\x83\x68";
    EXPECT_EQ(Encoded(raw), Scrambled(raw));
    EXPECT_NE(Encoded(raw), Scrambled("\x83\x48"));
    // ASCII letters around double-byte characters still lose their case.
    EXPECT_EQ(Encoded("ab\x83\x68z"), Encoded("AB\x83\x68Z"));
}

TEST(PasswordEncode, AnyPasswordKeepsItsLengthAndTakesOnlyAllowedBytes) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> length(0, 20);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 5000; round++) {
        std::string password(length(rng), ' ');
        for (char& c : password) c = (char)byte(rng);
        char upper[21] = {};
        std::memcpy(upper, password.data(), password.size());
        AnsiUpper(upper);

        char buffer[21] = {};
        std::memcpy(buffer, password.data(), password.size());
        EncodeSaverPassword(buffer);
        ASSERT_EQ(std::strlen(buffer), password.size()); // no zero byte inside
        for (size_t i = 0; i < password.size(); i++) {
            int b = (BYTE)buffer[i];
            EXPECT_TRUE(Allowed(b) || b == (BYTE)upper[i]) << round << " at " << i;
        }
        EXPECT_EQ(buffer[20], 0);
        EXPECT_EQ(Encoded(password), std::string(buffer)); // the same every time
    }
}

TEST(PasswordWipe, ClearsTheWholeBuffer) {
    char buffer[21];
    std::memset(buffer, 'x', sizeof buffer);
    WipePassword(buffer, sizeof buffer);
    for (char c : buffer) EXPECT_EQ(c, 0);
}

} // namespace
