// The one reader of the environment: every variable's value checked at
// start, a bad one refused with its name, a good one given to the layers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/options.h"

using namespace pelorin;

namespace {

// Sets one variable for the scope and puts back what was there.
class ScopedVariable {
public:
    // Keeps the name pointer itself, so the name must outlive the object; the callers here pass
    // literals.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, since setenv may overwrite or move the
        // storage getenv points into.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable() {
        // An empty old_ stands for a variable that was not set, so it is removed rather than put
        // back as an empty string. Nested objects for one name unwind in reverse order, each
        // restoring the value it found.
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

TEST(CoreOptions, BadValuesAreRefusedWithTheVariablesName) {
    struct Case {
        const char* name;
        const char* value;
    };
    // Each value breaks its variable's form in one way: a switch other than 0 or 1, a zero window,
    // a bare "0x", trailing letters, or a number one past 32 bits (0x100000000). The whole string
    // has to parse, so "12ab" is not taken as 12.
    for (Case c :
         {Case{"PELORIN_X11_SHM", "2"}, Case{"PELORIN_X11_SHM", "no"}, Case{"PELORIN_STATS", "yes"},
          Case{"PELORIN_STATS", "10"}, Case{"XSCREENSAVER_WINDOW", "0"}, Case{"XSCREENSAVER_WINDOW", "0x"},
          Case{"XSCREENSAVER_WINDOW", "12ab"}, Case{"XSCREENSAVER_WINDOW", "0x1g"},
          Case{"XSCREENSAVER_WINDOW", "0x100000000"}, Case{"PELORIN_STATS_T0", "12:30"},
          Case{"PELORIN_IME", "yes"}, Case{"PELORIN_VIDEO", "weston"}}) {
        ScopedVariable v(c.name, c.value);
        Options o;
        std::string error;
        EXPECT_FALSE(options_from_env(o, error)) << c.name << "=" << c.value;
        // The message must quote the pair as given, for example PELORIN_STATS='10', so that the
        // user can tell which setting to correct.
        EXPECT_NE(error.find(std::string(c.name) + "='" + c.value + "'"), std::string::npos) << error;
    }
}

// A lock goes ahead without xss-lock's descriptor rather than not at all.
TEST(CoreOptions, ABadSleepLockDescriptorIsSaidAndPassedOver) {
    // Trailing text, a negative number and a number too large each leave the descriptor at -1,
    // which means none, while the call still succeeds.
    for (const char* value : {"3x", "-1", "70000"}) {
        ScopedVariable v("XSS_SLEEP_LOCK_FD", value);
        Options o;
        std::string error;
        // The complaint goes to stderr and not into error, so the capture has to begin before the
        // options are read.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(options_from_env(o, error)) << value;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(o.sleep_lock_fd, -1) << value;
        EXPECT_NE(said.find(std::string("XSS_SLEEP_LOCK_FD='") + value + "'"), std::string::npos) << said;
    }
}

TEST(CoreOptions, GoodValuesReachTheOptions) {
    // The values differ from what an unset variable gives (x11_shm is true by default, for one),
    // so a variable that was never read would show up here.
    ScopedVariable shm("PELORIN_X11_SHM", "0");
    ScopedVariable stats("PELORIN_STATS", "1");
    ScopedVariable embed("XSCREENSAVER_WINDOW", "0x2a00007");
    ScopedVariable sleep_lock("XSS_SLEEP_LOCK_FD", "7");
    ScopedVariable wayland("WAYLAND_DISPLAY", "wayland-0");
    ScopedVariable trace("PELORIN_TRACE_WINDOWS", "/tmp/windows");
    Options o;
    std::string error;
    ASSERT_TRUE(options_from_env(o, error)) << error;
    EXPECT_FALSE(o.x11_shm);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.embed_window, 0x2a00007ul);
    EXPECT_EQ(o.sleep_lock_fd, 7);
    EXPECT_TRUE(o.wayland);
    EXPECT_EQ(o.trace_windows, "/tmp/windows");
    {
        // 44040199 is 0x2a00007 written in decimal, so both notations must give the same window.
        // The inner scope hides the hexadecimal value and restores it at its end, and the second
        // read goes into the Options already filled.
        ScopedVariable decimal("XSCREENSAVER_WINDOW", "44040199");
        ASSERT_TRUE(options_from_env(o, error)) << error;
        EXPECT_EQ(o.embed_window, 44040199ul);
    }
}

// A variable set to "" acts as if absent: no error, the defaults stay, and env_value answers null
// rather than an empty string. The table of video cases below relies on this.
TEST(CoreOptions, EmptyIsUnset) {
    ScopedVariable shm("PELORIN_X11_SHM", "");
    ScopedVariable embed("XSCREENSAVER_WINDOW", "");
    ScopedVariable wayland("WAYLAND_DISPLAY", "");
    Options o;
    std::string error;
    ASSERT_TRUE(options_from_env(o, error)) << error;
    EXPECT_TRUE(o.x11_shm);
    EXPECT_EQ(o.embed_window, 0ul);
    EXPECT_FALSE(o.wayland);
    EXPECT_EQ(env_value(Var::WaylandDisplay), nullptr);
    EXPECT_STREQ(variable_name(Var::XScreensaverWindow), "XSCREENSAVER_WINDOW");
}

// Under Wayland a run goes to the Wayland keeper and a dialog to Xwayland,
// unless PELORIN_VIDEO says otherwise.
TEST(CoreOptions, TheVideoOfARunAndOfADialog) {
    // A null pointer here means the variable is absent; runs tells a run from a dialog, and
    // embedded marks a run inside a window given by another program.
    struct Case {
        const char* display;
        const char* wayland;
        const char* video;
        bool runs, embedded;
        Video expected;
    };
    // A plain run takes Wayland, but a dialog or an embedded run takes X11 even with a Wayland
    // display. PELORIN_VIDEO=wayland sends a run to Wayland without WAYLAND_DISPLAY, yet a dialog
    // still takes X11, or headless when DISPLAY is missing too. With nothing set, the answer is
    // headless.
    const Case cases[] = {
        {":0", "wayland-0", nullptr, true, false, Video::Wayland},
        {":0", "wayland-0", nullptr, false, false, Video::X11},
        {":0", "wayland-0", nullptr, true, true, Video::X11},
        {":0", "wayland-0", "x11", true, false, Video::X11},
        {nullptr, "wayland-0", "headless", true, false, Video::Headless},
        {nullptr, nullptr, "wayland", true, false, Video::Wayland},
        {":0", nullptr, "wayland", false, false, Video::X11},
        {nullptr, nullptr, "wayland", false, false, Video::Headless},
        {":0", nullptr, nullptr, true, false, Video::X11},
        {nullptr, nullptr, nullptr, true, false, Video::Headless},
    };
    for (const Case& c : cases) {
        // All three variables are set for every case, empty where the case has none, so the
        // displays of the session running the tests cannot alter the result.
        ScopedVariable display("DISPLAY", c.display ? c.display : "");
        ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland ? c.wayland : "");
        ScopedVariable video("PELORIN_VIDEO", c.video ? c.video : "");
        Options o;
        std::string error;
        ASSERT_TRUE(options_from_env(o, error)) << error;
        EXPECT_EQ(video_for(o, c.runs, c.embedded), c.expected)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.video ? c.video : "-") << " runs " << c.runs << " embedded " << c.embedded;
    }
}

} // namespace
