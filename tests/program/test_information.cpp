// --help, -h and --version: the program says what it is on standard output
// and ends, opening no display and leaving the Windows directory alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "harness.h"

using pelorin::testing::ProgramRun;

namespace {

namespace fs = std::filesystem;

// An X display that no server answers: a socket listening under the display's
// name, both in the file system and in the abstract namespace that Xlib tries
// first. A program that opened this display would connect here.
class SilentDisplay {
public:
    SilentDisplay() {
        ::mkdir("/tmp/.X11-unix", 01777);
        for (int n = 900; n < 1000 && number_ < 0; ++n) try_number(n);
    }
    ~SilentDisplay() {
        for (int fd : fds_) ::close(fd);
        if (number_ >= 0) ::unlink(path(number_).c_str());
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    bool ok() const { return number_ >= 0; }
    std::string name() const { return ":" + std::to_string(number_); }

    // True when a client has connected; its connection is closed at once, so
    // the client sees the display fail.
    bool connected() {
        bool any = false;
        for (int fd : fds_) {
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                ::close(c);
                any = true;
            }
        }
        return any;
    }

private:
    static std::string path(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

    void try_number(int n) {
        const std::string p = path(n);
        if (fs::exists(p) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) return;
        int on_disk = listen_on(p, false);
        if (on_disk < 0) return;
        int abstract = listen_on(p, true);
        if (abstract < 0) {
            ::close(on_disk);
            ::unlink(p.c_str());
            return;
        }
        fds_[0] = on_disk;
        fds_[1] = abstract;
        number_ = n;
    }

    static int listen_on(const std::string& p, bool abstract) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        size_t at = abstract ? 1 : 0; // a leading zero byte names an abstract socket
        std::memcpy(a.sun_path + at, p.data(), p.size());
        socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + p.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    int fds_[2] = {-1, -1};
    int number_ = -1;
};

// A run on the silent display with a Windows directory that does not exist yet.
void PrepareUntouchedRun(ProgramRun& p, const SilentDisplay& display) {
    p.set_env("PELORIN_VIDEO", "x11");
    p.set_env("DISPLAY", display.name());
    p.set_env("PELORIN_WINDIR", p.path("windows"));
}

TEST(Information, HelpAndVersionPrintAndEndWithoutDisplayOrWindowsDirectory) {
    SilentDisplay display;
    ASSERT_TRUE(display.ok()) << "no free display number for the silent display";
    struct Case {
        const char* arg;
        std::vector<std::string> says;
    };
    const std::vector<std::string> usage = {
        "Usage: pelorin.scr", "/s", "/c", "control.ini", "PELORIN_WINDIR", "PELORIN_VIDEO", "xscreensaver",
        "pelorin.scr(1)"};
    for (const Case& c : {Case{"--help", usage}, Case{"-h", usage}, Case{"--version", {}}}) {
        ProgramRun p;
        PrepareUntouchedRun(p, display);
        auto r = p.run({c.arg}, 20);
        EXPECT_EQ(r.exit_code, 0) << c.arg << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.arg;
        if (c.says.empty()) {
            EXPECT_EQ(r.out, "pelorin.scr " PELORIN_VERSION "\n");
        }
        for (const std::string& word : c.says)
            EXPECT_NE(r.out.find(word), std::string::npos) << c.arg << ": " << word;
        EXPECT_FALSE(display.connected()) << c.arg << " opened the display";
        EXPECT_FALSE(p.file_exists("windows")) << c.arg << " made the Windows directory";
    }
}

// What the test above would see of a program that does open the display or
// use the Windows directory.
TEST(Information, TheChecksSeeAProgramThatTouchesThem) {
    SilentDisplay display;
    ASSERT_TRUE(display.ok());
    {
        ProgramRun p;
        PrepareUntouchedRun(p, display);
        p.start({"/s"});
        bool seen = false;
        for (int i = 0; i < 1000 && !seen; ++i) {
            seen = display.connected();
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(seen);
        auto r = p.wait(20);
        EXPECT_EQ(r.exit_code, 2) << "a display that fails ends the program: " << r.err;
    }
    // Any other argument is the program's own: with one more word, --help
    // opens the configuration dialog, which keeps its lock in the directory.
    ProgramRun p;
    p.set_env("PELORIN_WINDIR", p.path("windows"));
    p.set_script("wait 100\nkey Escape\nwait 100\n");
    auto r = p.run({"--help", "me"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(p.file_exists("windows"));
}

} // namespace
