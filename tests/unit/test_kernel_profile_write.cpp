// Profile writes: one entry changes and every other byte stays; files are
// replaced atomically, privately and under a lock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "tests/support/kernel_fixture.h"
#include "win16.h"

namespace {

using kernel_test::WindowsDirTest;

const char kPasswordSection[] = "\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93 \x83\x5a\x81\x5b\x83\x6f\x81\x5b";
const char kPasswordKey[] = "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68";

// Builds the expected bytes of a file by changing the first place where the old text occurs. If it
// does not occur, the test fails and the text comes back unchanged; the check before the
// replacement is needed because replace throws on npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string read_value(const char* section, const char* key) {
    char buf[256];
    GetPrivateProfileString(section, key, "<none>", buf, sizeof buf, "control.ini");
    return buf;
}

// Gives the permission bits with setuid, setgid and sticky. stat follows links, so for a linked
// file this is the mode of its target. The zeroed struct makes a failed stat give 0.
unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class ProfileWrite : public WindowsDirTest {};

TEST_F(ProfileWrite, ChangesOneValueOfARealFileAndNothingElse) {
    const std::string original = kernel_test::data_file("control_ja_crlf.ini");
    put_ini(original);

    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Pelorin", "BoundFlag", "1001", "control.ini"));
    // The expected text is carried from step to step, so each comparison also shows that the
    // earlier writes are still in place.
    std::string expected = replaced(original, "BoundFlag=1002\r\n", "BoundFlag=1001\r\n");
    EXPECT_EQ(ini_bytes(), expected);

    const std::string stored = "\xa5\xa6QZ\x91\x92";
    // The full path in capitals must reach the same control.ini; if it made a second file, the
    // bytes compared below would not have changed.
    ASSERT_TRUE(WritePrivateProfileString(kPasswordSection, kPasswordKey, stored.c_str(),
                                          "C:\\WINDOWS\\CONTROL.INI"));
    expected = replaced(expected,
                        "=\xb1\xb2"
                        "3G?\r\n",
                        "=" + stored + "\r\n");
    EXPECT_EQ(ini_bytes(), expected);
    EXPECT_EQ(read_value(kPasswordSection, kPasswordKey), stored);

    // An empty value keeps the entry with nothing after its equals sign; only a null value deletes
    // it.
    ASSERT_TRUE(WritePrivateProfileString(kPasswordSection, kPasswordKey, "", "control.ini"));
    EXPECT_EQ(ini_bytes(), replaced(expected, "=" + stored + "\r\n", "=\r\n"));
}

TEST_F(ProfileWrite, AnLfFileKeepsItsLinesAndNewLinesUseCrLf) {
    const std::string original = kernel_test::data_file("control_lf.ini");
    put_ini(original);

    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Pelorin", "EraseFlag", "0", "control.ini"));
    // Only the value changes: the indent, the blanks around the equals sign, the tab after the
    // value and the bare line feed stay.
    std::string expected = replaced(original, "  EraseFlag = 2\t\n", "  EraseFlag = 0\t\n");
    EXPECT_EQ(ini_bytes(), expected);

    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Pelorin", "PWProtected", "1", "control.ini"));
    // The new key goes right after the section's last entry and ends in CR LF, although the lines
    // around it end in LF.
    expected = replaced(expected, "PaletteMode=0\n", "PaletteMode=0\nPWProtected=1\r\n");
    EXPECT_EQ(ini_bytes(), expected);

    ASSERT_TRUE(WritePrivateProfileString("Other", "k", "v", "control.ini"));
    // A new section is set off by an empty line, and that line uses CR LF as well.
    EXPECT_EQ(ini_bytes(), expected + "\r\n[Other]\r\nk=v\r\n");
}

// Each row: the file before, one write, the file after; the written entry
// must then read back (or read as missing after a delete).
TEST_F(ProfileWrite, InsertsAppendsReplacesAndDeletesInPlace) {
    struct Case {
        std::string before;
        const char* section;
        // Null together with a null value deletes the whole section.
        const char* key;
        // Null deletes the entry, while an empty string stores an empty value.
        const char* value;
        std::string after;
    };
    // A new key goes after the section's last entry, ahead of comments and blank lines that follow
    // it, or right after the header when there are no entries. A last line without an ending gets
    // one first. A new section is preceded by an empty line unless the text is empty or already
    // ends in one. Of two equal keys a write changes the first, the one a read finds, but a delete
    // takes them all, and deleting a section takes each section of that name in any letter case.
    // Deleting what is not there succeeds and changes nothing.
    const Case cases[] = {
        {"", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"[a]\r\nx=1\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        {"[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\n", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n; note\r\n\r\n[b]\r\n"},
        {"[a]\r\n; note\r\n[b]\r\n", "a", "y", "2", "[a]\r\ny=2\r\n; note\r\n[b]\r\n"},
        {"[a]", "a", "y", "2", "[a]\r\ny=2\r\n"},
        {"[a]\r\nx=1", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        {"[a]\r\nx=1\r\n", "b", "y", "2", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\r\nx=1\r\n\r\n", "b", "y", "2", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\r\nx=1", "b", "y", "2", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n\r\n[b]\r\ny=2\r\n"},
        {"[A]\r\nKey = 1 \r\n", "a", "KEY", "22", "[A]\r\nKey = 22 \r\n"},
        {"[a]\r\nk=1\r\nk=2\r\n", "a", "k", "3", "[a]\r\nk=3\r\nk=2\r\n"},
        {"[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
        {"", "\x83\x5d\x81\x5b\x83\x93", "k", "v", "[\x83\x5d\x81\x5b\x83\x93]\r\nk=v\r\n"},
        {"[a]\r\nk=1\r\nj=2\r\nK=3\r\n", "a", "k", nullptr, "[a]\r\nj=2\r\n"},
        {"[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n[A]\r\nk=4\r\n", "a", nullptr, nullptr, "[b]\r\nj=2\r\n"},
        {"[a]\r\nk=1\r\n", "b", nullptr, nullptr, "[a]\r\nk=1\r\n"},
        {"[a]\r\nk=1\r\n", "b", "k", nullptr, "[a]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        // A null key is shown as NULL, as a null pointer must not be appended to a string.
        SCOPED_TRACE(testing::PrintToString(c.before) + " " + c.section + " / " + (c.key ? c.key : "NULL"));
        put_ini(c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
        EXPECT_EQ(ini_bytes(), c.after);
        // When a whole section was deleted there is no key to ask for, so k, an entry it had, is
        // looked up and must be missing.
        EXPECT_EQ(read_value(c.section, c.key ? c.key : "k"), c.key && c.value ? c.value : "<none>");
    }
}

TEST_F(ProfileWrite, CreatesAPrivateFileAndDirectory) {
    // Neither config nor pelorin exists yet, so the write has to make both levels, each open to
    // its owner alone.
    const std::filesystem::path windir = root_ / "config" / "pelorin";
    pelorin::kernel::set_windows_dir(windir.string());
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Pelorin", "PWProtected", "1", "control.ini"));
    EXPECT_EQ(kernel_test::read_bytes(windir / "control.ini"), "[ScreenSaver.Pelorin]\r\nPWProtected=1\r\n");
    EXPECT_EQ(mode_of(windir / "control.ini"), 0600u);
    EXPECT_EQ(mode_of(windir), 0700u);
    EXPECT_EQ(mode_of(root_ / "config"), 0700u);
}

TEST_F(ProfileWrite, ReplacesTheFileByRenameAndLeavesNoTemporary) {
    put_ini("[s]\r\nk=1\r\n");
    ::chmod(ini().c_str(), 0644);
    // The file has just been given mode 0644, so the 0600 expected afterwards must come from the
    // write.
    struct stat before {};
    ASSERT_EQ(::stat(ini().c_str(), &before), 0);

    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "control.ini"));
    struct stat after {};
    ASSERT_EQ(::stat(ini().c_str(), &after), 0);
    // The old file still exists while its replacement is being written, so the two cannot have the
    // same inode number; an equal number would mean the old file was written over.
    EXPECT_NE(before.st_ino, after.st_ino) << "rewritten in place, not replaced";
    EXPECT_EQ(after.st_mode & 07777, 0600u) << "the file holds the password";
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "control.ini");
    }
    // The loop alone would also pass on an empty directory; the count shows that control.ini is
    // there and that no temporary or lock file is.
    EXPECT_EQ(entries, 1u);
}

TEST_F(ProfileWrite, FailedWritesReturnZeroAndChangeNothing) {
    const std::string original = "[s]\r\nk=1\r\n";
    put_ini(original);
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "..\\control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "D:\\WINDOWS\\control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "sub/control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", nullptr));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "2", "control.ini"));
    // Text that would change the structure of the file is refused: a line break in a value would
    // start a new line, here a section header, an equals sign would cut the key short and a
    // closing bracket would end the section name early.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2\r\n[evil]", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k=x", "2", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s]", "k", "2", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("", "k", "2", "control.ini"));
    EXPECT_EQ(ini_bytes(), original);
    EXPECT_FALSE(std::filesystem::exists(root_ / "control.ini"));

    // A directory under the file's name makes the write fail and has to survive it.
    std::filesystem::create_directory(dir_ / "other.ini");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "other.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "other.ini"));
}

// Writers in separate processes each add their own keys; without the lock
// their read-modify-write cycles would lose each other's entries.
TEST_F(ProfileWrite, ConcurrentWritersLoseNoEntry) {
    // 4 writers with 20 keys each make 80 entries in one section. No file is put there first, so
    // the writers also race to create it.
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 20;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kKeysEach; ++i) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
                // The call stands on the left of && so that the remaining keys are still written
                // after one write has failed.
                ok = WritePrivateProfileString("s", key.c_str(), std::to_string(i).c_str(), "control.ini") &&
                     ok;
            }
            // _exit ends the child without the parent's exit handlers or the rest of the test run,
            // and the status carries its result, since a failed check in the child would not reach
            // the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED comes first because the exit status means nothing for a child that a signal
        // ended.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string key = "w" + std::to_string(w) + "k" + std::to_string(i);
            EXPECT_EQ(read_value("s", key.c_str()), std::to_string(i)) << key;
        }
    }
}

} // namespace

// A name that ends in the first byte of a double-byte character would take
// the closing bracket as its second byte: it could never be read back, so
// every write would append another section.
TEST_F(ProfileWrite, ASectionNameEndingInALoneLeadByteIsRefused) {
    const std::string original = "[s]\r\nk=1\r\n";
    put_ini(original);
    // Whether the last byte is alone can only be told by stepping through the name from its start:
    // in 83 5D 83 the first two bytes form one character and the third has no partner. A blank
    // after the lone byte does not make the name acceptable.
    for (const char* section : {"ab\x82", "ab\x82 ", "\xe0", "\x83\x5d\x83"}) {
        EXPECT_FALSE(WritePrivateProfileString(section, "k", "2", "control.ini"))
            << testing::PrintToString(std::string(section));
    }
    EXPECT_EQ(ini_bytes(), original);
    // A whole double-byte character at the end is a name like any other.
    ASSERT_TRUE(WritePrivateProfileString("ab\x82\x60", "k", "2", "control.ini"));
    // The second write has to find the section that the first one made; otherwise the file would
    // end with two sections of the same name.
    ASSERT_TRUE(WritePrivateProfileString("ab\x82\x60", "k", "3", "control.ini"));
    EXPECT_EQ(read_value("ab\x82\x60", "k"), "3");
    EXPECT_EQ(ini_bytes(), original + "\r\n[ab\x82\x60]\r\nk=3\r\n");
}

// control.ini kept elsewhere (a dotfiles repository) and linked in: the
// link stays, and its target is replaced atomically in its own directory.
TEST_F(ProfileWrite, ASymlinkedFileKeepsItsLink) {
    const std::filesystem::path dotfiles = root_ / "dotfiles";
    std::filesystem::create_directory(dotfiles);
    kernel_test::write_bytes(dotfiles / "control.ini", "[s]\r\nk=1\r\n");
    // The link is relative, so it must be resolved from the directory that holds it and not from
    // the process's working directory.
    std::filesystem::create_symlink("../dotfiles/control.ini", ini());

    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "control.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(ini()));
    EXPECT_EQ(std::filesystem::read_symlink(ini()), "../dotfiles/control.ini");
    EXPECT_EQ(kernel_test::read_bytes(dotfiles / "control.ini"), "[s]\r\nk=2\r\n");
    EXPECT_EQ(mode_of(dotfiles / "control.ini"), 0600u);
    // Both directories are searched, as a temporary copy could have been left beside the link or
    // beside its target.
    for (const auto& dir : {dir_, dotfiles})
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().filename(), "control.ini") << "left behind: " << e.path();

    // A link whose target does not exist yet gets it made.
    std::filesystem::remove(dotfiles / "control.ini");
    // The link now points to nothing; the write must create the target through it and not put a
    // plain file in its place.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "3", "control.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(ini()));
    EXPECT_EQ(kernel_test::read_bytes(dotfiles / "control.ini"), "[s]\r\nk=3\r\n");
}

// A save killed between writing its temporary copy and renaming it leaves
// that copy, password and all. The next save sweeps such copies of the file
// it writes (writers make them only under the directory's lock, which it
// then holds), and nothing else.
TEST_F(ProfileWrite, TheNextSaveSweepsCopiesThatAKilledSaveLeft) {
    put_ini("[s]\r\nk=1\r\n");
    const std::string copy = "[s]\r\nk=1\r\n[pw]\r\nstored=secret\r\n";
    // A temporary copy is named with a dot, the file's name, another dot and six characters. The
    // row of X's has that shape too and is swept.
    for (const char* stale : {".control.ini.a1B2c3", ".control.ini.XXXXXX"})
        kernel_test::write_bytes(dir_ / stale, copy);
    // Each of these misses the pattern by one thing: three characters at the end, seven of them,
    // another file's name, or no leading dot.
    for (const char* kept :
         {".control.ini.bak", ".control.ini.a1B2c3d", ".other.ini.a1B2c3", "control.ini.a1B2c3"})
        kernel_test::write_bytes(dir_ / kept, copy);

    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "control.ini"));
    EXPECT_EQ(ini_bytes(), "[s]\r\nk=2\r\n");
    std::set<std::string> left;
    // A directory is listed in no fixed order, so the names are compared as a set.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"control.ini", ".control.ini.bak", ".control.ini.a1B2c3d",
                                           ".other.ini.a1B2c3", "control.ini.a1B2c3"}));
}
