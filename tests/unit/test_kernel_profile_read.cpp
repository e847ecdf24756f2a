// Profile reads: real control.ini files, the Windows directory's path rules
// and malformed files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/profile_overrides.h"
#include "tests/support/kernel_fixture.h"
#include "win16.h"

namespace {

using kernel_test::WindowsDirTest;

// Shift_JIS names of the password entry (produced with iconv -t CP932).
const char kPasswordSection[] = "\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93 \x83\x5a\x81\x5b\x83\x6f\x81\x5b";
const char kPasswordKey[] = "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68";

// Asks for one value and returns the bytes the call says it stored. The buffer is one byte longer
// than the size passed and filled with '#', so a write past the end shows in the last byte. The
// result is cut at the returned count, not at a NUL, so a count that is too large brings the NUL
// or a '#' into the result and fails the comparison.
std::string read_string(const char* section, const char* key, const char* def = "<none>",
                        const char* file = "control.ini", int16_t size = 256) {
    std::string buf(static_cast<size_t>(size) + 1, '#');
    const int16_t n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    EXPECT_EQ(buf[static_cast<size_t>(size)], '#') << "wrote past the buffer";
    return buf.substr(0, static_cast<size_t>(n));
}

// Gives the suite its name. The TEST_F blocks further down that stand outside the unnamed
// namespace can still use the class, as its members are visible in the rest of the same source
// file.
class ProfileRead : public WindowsDirTest {};

TEST_F(ProfileRead, ReadsAJapaneseControlIni) {
    put_ini(kernel_test::data_file("control_ja_crlf.ini"));
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    };
    // ASCII letters in section and key names match in either case, while values come back byte for
    // byte.
    const Case cases[] = {
        {"ScreenSaver.Pelorin", "BoundFlag", "1002"},
        {"screensaver.PELORIN", "boundflag", "1002"},
        {kPasswordSection, kPasswordKey,
         "\xb1\xb2"
         "3G?"},
        {"ScreenSaver.Marquee", "Font", "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"},
        {"Patterns", "(\x82\xc8\x82\xb5)", "(\x82\xc8\x82\xb5)"},
        {"installed", "3.1", "yes"},
        {"ScreenSaver.Pelorin", "Missing", "<none>"},
        {"No Such Section", "BoundFlag", "<none>"},
        // Trail bytes that look like letters are not folded: 0x83 0x70 is
        // not 0x83 0x50, nor 0x83 0x58 the same as 0x83 0x78.
        {kPasswordSection, "\x83\x50\x83\x58\x83\x8f\x81\x5b\x83\x68", "<none>"},
        {"\x83\x78\x83\x4e\x83\x8a\x81\x5b\x83\x93 \x83\x5a\x81\x5b\x83\x6f\x81\x5b", kPasswordKey, "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_string(c.section, c.key), c.expected) << c.section << " / " << c.key;
    }
    // The defaults differ from the stored numbers (0 against 1, 1001 against 1002), so a failed
    // lookup cannot pass for a hit. Only the missing key may give its default.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "PWProtected", 0, "control.ini"), 1);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "BoundFlag", 1001, "control.ini"), 1002);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "Nothing", 1001, "control.ini"), 1001);
}

TEST_F(ProfileRead, TrimsBlanksAndSkipsLinesThatAreNoEntries) {
    put_ini(kernel_test::data_file("control_lf.ini"));
    // The entry is indented, has blanks around its equals sign and a tab at its end; none of them
    // may reach the value.
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "EraseFlag"), "2");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "EraseFlag", 0, "control.ini"), 2);
    // A line without an equals sign is no entry, not even for a caller who asks for its whole text
    // as the key.
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "this line has no equals sign"), "<none>");
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "PaletteMode", "x"), "0");
    EXPECT_EQ(GetPrivateProfileInt("MMCPL", "NumApps", 0, "control.ini"), 12);
}

TEST_F(ProfileRead, MissingFileGivesDefaults) {
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "BoundFlag", "dflt"), "dflt");
    // A null default counts as an empty string.
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "BoundFlag", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "BoundFlag", 1001, "control.ini"), 1001);
    // The default is cut to 16 bits without a sign too: -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("s", "k", -1, "control.ini"), 65535);
}

TEST_F(ProfileRead, OnlyTheWindowsDirectoryIsReachable) {
    const std::string text = "[s]\r\nk=inside\r\n";
    put_ini(text);
    kernel_test::write_bytes(dir_ / "\x83\x5c.ini", text); // a name whose trail byte is '\'
    std::filesystem::create_directory(dir_ / "SYSTEM");
    kernel_test::write_bytes(dir_ / "SYSTEM" / "control.ini", "[s]\r\nk=subdir\r\n");
    // Each decoy holds a value of its own, "subdir" or "parent", so a failure message tells which
    // wrong file was reached.
    kernel_test::write_bytes(root_ / "control.ini", "[s]\r\nk=parent\r\n");

    // C:\WINDOWS stands for the test's directory, and neither the path nor the file name depends
    // on letter case. In the last name 0x5C is the second byte of a character and must not be
    // taken for a path separator.
    for (const char* file : {"control.ini", "C:\\WINDOWS\\control.ini", "c:\\windows\\CONTROL.INI",
                             "Control.Ini", "\x83\x5c.ini"}) {
        EXPECT_EQ(read_string("s", "k", "<none>", file), "inside") << file;
    }
    // Other drives, other directories, subdirectories, steps upwards, an empty name and a drive
    // without a backslash all count as a missing file: the caller gets the default, for strings
    // and for integers.
    for (const char* file :
         {"D:\\WINDOWS\\control.ini", "C:\\control.ini", "..\\control.ini", "../control.ini",
          "SYSTEM\\control.ini", "SYSTEM/control.ini", "C:\\WINDOWS\\SYSTEM\\control.ini",
          "C:\\WINDOWS\\..\\control.ini", "..", "", "C:control.ini"}) {
        EXPECT_EQ(read_string("s", "k", "<none>", file), "<none>") << file;
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 7, file), 7) << file;
    }
    EXPECT_EQ(read_string("s", "k", "<none>", nullptr), "<none>");
}

TEST_F(ProfileRead, MalformedFilesNeverBreakARead) {
    const std::string long_value(100 * 1024, 'x');
    struct Case {
        // Two of these files hold NUL bytes, so they are built with an explicit length (26 and
        // 11); from the bare literal the string would end at the first NUL.
        std::string file;
        const char* section;
        const char* key;
        std::string expected;
    };
    // Rules these rows pin down: the first of two equal keys wins; a header without its closing
    // bracket still opens a section, so [s takes k=3 and ends [t]; entries before the first header
    // belong to no section; an empty key finds nothing; a line starting with ';' is no entry. Only
    // a line feed ends a line, so a carriage return inside a value stays. One section name has
    // 0x5D and 0x5B, the codes of ']' and '[', as second bytes, which must not close or open a
    // header. The long value gives 255 bytes, as the 256-byte buffer needs one for the NUL.
    const Case cases[] = {
        {std::string("\x00\xff\xfe\x01\x02\r\n[s]\r\n\x7f\x00=\x01\r\nk=5\r\n\xff\xff\xff", 26), "s", "k",
         "5"},
        {std::string("[s]\r\n\x00k=1\r\n", 11), "s", "k", "<none>"},
        {"[s]\r\nk=77", "s", "k", "77"},
        {"[s]\r\nlong=" + long_value + "\r\nk=3\r\n", "s", "k", "3"},
        {"[s]\r\nlong=" + long_value, "s", "long", long_value.substr(0, 255)},
        {"[s]\r\nk\r\n", "s", "k", "<none>"},
        {"[s]\r\n=v\r\nk=1\r\n", "s", "", "<none>"},
        {"[t]\r\nk=1\r\n[s\r\nk=3\r\n", "s", "k", "3"},
        {"[t]\r\nk=1\r\n[s\r\nj=3\r\n", "t", "j", "<none>"},
        {"[\x83\x5d\x81\x5b\x83\x93]\r\nk=1\r\n", "\x83\x5d\x81\x5b\x83\x93", "k", "1"},
        {"[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
        {"; comment=1\r\n[s]\r\n;k=2\r\n", "s", ";k", "<none>"},
        {"k=9\r\n[s]\r\n", "s", "k", "<none>"},
        {"\n\n\r\r\n[ s ]\r\n\t k \t=\t v w \t\r\n", "s", "k", "v w"},
        {"[s]\nk=a\rb\n", "s", "k", "a\rb"},
    };
    for (const Case& c : cases) {
        put_ini(c.file);
        // Only the first 40 bytes are printed, since two rows are over 100 KB long.
        EXPECT_EQ(read_string(c.section, c.key), c.expected) << testing::PrintToString(c.file.substr(0, 40));
    }
}

TEST_F(ProfileRead, IntegersTakeTheLeadingDecimalNumberIn16BitsElseTheDefault) {
    struct Case {
        const char* value;
        UINT expected;
    };
    // Numbers wrap at 65536: 70000 - 65536 = 4464, and 123456789 - 1883 * 65536 = 52501. Digits
    // are read up to the first other character, so 0x3E9 gives the 0 before the x and not the
    // default. A sign is no digit, so -1 and +1001 give the default.
    const Case cases[] = {
        {"0", 0},
        {"1001", 1001},
        {"65535", 65535},
        {"65536", 0},
        {"70000", 4464},
        {"123456789", 52501},
        {"12abc", 12},
        {"00042", 42},
        {"0x3E9", 0},
        {" 7 ", 7},
        // No leading digit: the default.
        {"abc", 1234},
        {"-1", 1234},
        {"+1001", 1234},
        {"", 1234},
        {"\x82\x50", 1234},
    };
    for (const Case& c : cases) {
        put_ini(std::string("[s]\r\nk=") + c.value + "\r\n");
        EXPECT_EQ(GetPrivateProfileInt("s", "k", 1234, "control.ini"), c.expected) << c.value;
    }
    // More digits than an integer type holds must still wrap evenly. 10 to the 16th is a multiple
    // of 65536, so only the last 16 sevens matter, and the sum can be checked by 9 * 7281 = 65529
    // = 65536 - 7.
    put_ini("[s]\r\nk=" + std::string(300, '7') + "\r\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 0, "control.ini"), 7281); // 777...7 mod 65536
}

TEST_F(ProfileRead, ValuesAreCutToTheBufferByBytes) {
    put_ini("[s]\r\nk=0123456789abcdefghij\x83\x70XYZ\r\n");
    // The first 20 bytes are single characters, so size 21 holds them and the NUL. Size 22 has
    // room for one byte more and takes the first half of the double-byte character: the cut does
    // not respect characters. Size 1 leaves room for the NUL alone, and a default is cut in the
    // same way.
    EXPECT_EQ(read_string("s", "k", "", "control.ini", 21), "0123456789abcdefghij");
    EXPECT_EQ(read_string("s", "k", "", "control.ini", 22), "0123456789abcdefghij\x83");
    EXPECT_EQ(read_string("s", "k", "", "control.ini", 1), "");
    EXPECT_EQ(read_string("s", "none", "default text", "control.ini", 5), "defa");

    char buf[4] = {'#', '#', '#', '#'};
    // With size 0 not even a NUL may be written.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, 0, "control.ini"), 0);
    EXPECT_EQ(buf[0], '#');
}

TEST_F(ProfileRead, NullKeyListsTheKeysAndNullSectionTheSections) {
    put_ini(kernel_test::data_file("control_ja_crlf.ini"));
    // Names come in the order of the file, each with its NUL, and one more NUL ends the list: 12 +
    // 10 + 10 + 12 = 44 bytes, plus 1. The returned count leaves out that last NUL.
    const std::string keys("PWProtected\0EraseFlag\0BoundFlag\0PaletteMode\0\0", 45);
    char buf[64];
    std::fill(std::begin(buf), std::end(buf), '#');
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver.Pelorin", nullptr, "", buf, 64, "control.ini"), 44);
    EXPECT_EQ(std::string(buf, 45), keys);

    std::fill(std::begin(buf), std::end(buf), '#');
    // A list that does not fit is cut to size - 2, here 14 bytes ("PWProtected", its NUL and
    // "Er"), so that two NULs can still end it. The seventeenth byte lies past the given size and
    // keeps its '#'.
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver.Pelorin", nullptr, "", buf, 16, "control.ini"), 14);
    EXPECT_EQ(std::string(buf, 17), std::string("PWProtected\0Er\0\0#", 17));

    // A section that does not exist has an empty list of keys; the default is not used in its
    // place.
    EXPECT_EQ(GetPrivateProfileString("Nowhere", nullptr, "dflt", buf, 64, "control.ini"), 0);
    EXPECT_EQ(buf[0], '\0');

    put_ini(kernel_test::data_file("control_lf.ini"));
    std::fill(std::begin(buf), std::end(buf), '#');
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, 64, "control.ini"), 34);
    EXPECT_EQ(std::string(buf, 35), std::string("current\0ScreenSaver.Pelorin\0MMCPL\0\0", 35));
}

} // namespace

// A file that is there but cannot be read (an I/O error, a directory in its
// place, a file past the read limit) gives what was read from it last, so
// that the saver's protection and stored password do not fall away; a file
// that is gone gives the defaults, as any missing file does.
TEST_F(ProfileRead, AnUnreadableFileGivesWhatWasReadLast) {
    // Puts something unreadable where the file was: a directory for 0, an oversized file for 1.
    // The oversized file starts with protected=0, so a read that took even its beginning would
    // give 0 and not the remembered 1.
    const auto unreadable = [&](int how) {
        std::filesystem::remove_all(ini());
        if (how == 0) {
            std::filesystem::create_directory(ini());
        } else {
            kernel_test::write_bytes(ini(), "[s]\r\nprotected=0\r\n");
            std::filesystem::resize_file(ini(), 17u * 1024 * 1024);
        }
    };
    for (int how : {0, 1}) {
        put_ini("[s]\r\nprotected=1\r\nstored=abc\r\n");
        // These reads must come before the file turns unreadable, as the checks after it expect
        // the values seen here.
        EXPECT_EQ(GetPrivateProfileInt("s", "protected", 0, "control.ini"), 1u);
        EXPECT_EQ(read_string("s", "stored", ""), "abc");
        EXPECT_EQ(read_string("s", "absent", "dflt"), "dflt");
        unreadable(how);
        EXPECT_EQ(GetPrivateProfileInt("s", "protected", 0, "control.ini"), 1u) << how;
        EXPECT_EQ(read_string("s", "stored", ""), "abc") << how;
        EXPECT_EQ(read_string("s", "absent", "dflt"), "dflt") << how;
        // Nothing was read of this key before: its default.
        EXPECT_EQ(GetPrivateProfileInt("s", "never", 7, "control.ini"), 7u) << how;
        // Removing whatever stands there also clears the way for the next round's put_ini, which
        // could not write over a directory.
        std::filesystem::remove_all(ini());
        EXPECT_EQ(GetPrivateProfileInt("s", "protected", 0, "control.ini"), 0u) << how;
        EXPECT_EQ(read_string("s", "stored", ""), "") << how;
    }
}

// What the program wrote is what a read gives once the file turns unreadable,
// not what was read before the write.
TEST_F(ProfileRead, AnUnreadableFileGivesWhatWasWrittenLast) {
    put_ini("[s]\r\nprotected=1\r\nstored=abc\r\ngone=1\r\n");
    // Reading the old values first gives the later checks something stale to catch, should a write
    // fail to replace what was remembered.
    EXPECT_EQ(GetPrivateProfileInt("s", "protected", 0, "control.ini"), 1u);
    EXPECT_EQ(read_string("s", "stored", ""), "abc");
    EXPECT_EQ(read_string("s", "gone", ""), "1");
    ASSERT_TRUE(WritePrivateProfileString("s", "protected", "0", "control.ini"));
    // Written with blanks around it but expected back as xyz: a remembered value is trimmed as if
    // it had been read from the file.
    ASSERT_TRUE(WritePrivateProfileString("s", "stored", " xyz ", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("s", "gone", nullptr, "control.ini"));
    std::filesystem::remove_all(ini());
    std::filesystem::create_directory(ini());
    // The default is 1 here, so the 0 can only come from the write.
    EXPECT_EQ(GetPrivateProfileInt("s", "protected", 1, "control.ini"), 0u);
    EXPECT_EQ(read_string("s", "stored", ""), "xyz");
    EXPECT_EQ(read_string("s", "gone", "dflt"), "dflt");
    std::filesystem::remove_all(ini());
}

namespace {

// A display mode's settings from its command line: read in place of the
// file's, whatever case the names are given in, and never written.
TEST_F(ProfileRead, AGivenValueIsReadInPlaceOfTheFilesAndNotWritten) {
    // No other test here reads given.ini, so the override set below does not touch them.
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Pelorin", "BoundFlag", "1001", "given.ini"));
    pelorin::kernel::set_profile_override("given.ini", "ScreenSaver.Pelorin", "BoundFlag", "1002");
    EXPECT_EQ(GetPrivateProfileInt("screensaver.pelorin", "BOUNDFLAG", 0, "GIVEN.INI"), 1002u);
    EXPECT_EQ(read_string("ScreenSaver.Pelorin", "BoundFlag", "", "given.ini"), "1002");
    // The override covers one key of one file: another key of the section and the same key in
    // control.ini both give their defaults.
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "EraseFlag", 7, "given.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Pelorin", "BoundFlag", 0, "control.ini"), 0u);
    // Read straight from the disk, since the profile calls would answer with the overriding 1002.
    std::ifstream in(dir_ / "given.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("BoundFlag=1001"), std::string::npos) << text;
}

} // namespace
