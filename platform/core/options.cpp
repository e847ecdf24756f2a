/*
 * Builds an Options value from the environment and holds the copy that the program reads. The
 * table kVariables pairs each variable with a function that parses its text into Options, and
 * options_from_env walks it from top to bottom, so a later entry can override an earlier one. An
 * unset and an empty variable count as the same. A refused value stops the walk with an error text
 * unless its entry says otherwise. The result is not stored by itself: until set_options is
 * called, options() gives the defaults.
 */
#include "platform/core/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/scale.h"
#include "platform/core/start_clock.h"

namespace pelorin {

namespace {

Options g_options;

bool parse_int64(std::string_view s, int64_t& out) {
    // Eighteen characters, a minus sign included, stay below 10^18 and so within int64_t; the loop
    // needs no overflow test.
    if (s.empty() || s.size() > 18) return false;
    int64_t v = 0;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = neg ? -v : v;
    return true;
}

// Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is
// no number. out is written only on success.
bool parse_screen(std::string_view s, Size& out) {
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    int64_t w = 0, h = 0;
    if (!parse_int64(s.substr(0, x), w) || !parse_int64(s.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// The last resort is a relative path, so it depends on the working directory.
std::string default_windir() {
    if (const char* x = env_value(Var::XdgConfigHome)) return std::string(x) + "/pelorin";
    if (const char* h = env_value(Var::Home)) return std::string(h) + "/.config/pelorin";
    return ".pelorin";
}

// Video::Link has no word here, so PELORIN_VIDEO cannot select it.
bool parse_video(std::string_view s, Options& o) {
    if (s == "x11")
        o.video = Video::X11;
    else if (s == "headless")
        o.video = Video::Headless;
    else if (s == "wayland")
        o.video = Video::Wayland;
    else
        return false;
    return true;
}

bool parse_colors(std::string_view s, Options& o) {
    if (s == "16")
        o.colors = Format::Planar16;
    else if (s == "256")
        o.colors = Format::Indexed256;
    else if (s == "direct")
        o.colors = Format::Direct;
    else
        return false;
    return true;
}

bool parse_switch(std::string_view s, std::string_view on, std::string_view off, bool& out) {
    if (s != on && s != off) return false;
    out = s == on;
    return true;
}

// 0 stands for auto. Only a single digit is read, so this form works for a kMaxScale of up to 9,
// and the table's "1 to 4" has to follow that constant.
bool parse_scale(std::string_view s, Options& o) {
    if (s == "auto")
        o.scale = 0;
    else if (s.size() == 1 && s[0] >= '1' && s[0] <= '0' + kMaxScale)
        o.scale = s[0] - '0';
    else
        return false;
    return true;
}

// A window id as xscreensaver writes it: hex with 0x, or decimal; never 0.
bool parse_window(std::string_view s, Options& o) {
    // "0x" alone does not count as hex; it is then read as decimal and fails at the x.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex) s.remove_prefix(2);
    // Sixteen hex digits just fill a 64-bit unsigned long, so id cannot wrap there before its
    // 32-bit limit is tested below.
    if (s.empty() || s.size() > 16) return false;
    unsigned long id = 0;
    for (char c : s) {
        // Letters count only after a 0x prefix: "0x1A" gives 1 * 16 + 10 = 26, while "1A" is
        // refused.
        const int d = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
        if (d < 0) return false;
        id = id * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    if (id == 0 || id > 0xFFFFFFFFul) return false;
    o.embed_window = id;
    return true;
}

bool parse_descriptor(std::string_view s, Options& o) {
    int64_t fd = 0;
    // Only the range is tested here, not whether the descriptor is open.
    if (!parse_int64(s, fd) || fd < 0 || fd > 65535) return false;
    o.sleep_lock_fd = static_cast<int>(fd);
    return true;
}

// One variable: its name, and how its value becomes an option. expected is
// what a bad value is told it should be; null for a value that cannot be
// bad (a path, a command, a display name).
struct Variable {
    Var var;
    const char* name;
    const char* expected;
    bool (*apply)(std::string_view value, Options& o);
    // A bad value is said and passed over instead of stopping the start:
    // a lock must not fail for want of a descriptor that only tells the
    // daemon when the screen is held.
    bool passed_over = false;
};

// In the order applied: DISPLAY picks the video before PELORIN_VIDEO does.
constexpr Variable kVariables[] = {
    {Var::Display, "DISPLAY", nullptr,
     [](std::string_view, Options& o) { return o.x11_display = parse_video("x11", o); }},
    {Var::WaylandDisplay, "WAYLAND_DISPLAY", nullptr,
     [](std::string_view, Options& o) {
         // Just the variable's presence is noted, and o.video is left alone; video_for weighs the
         // two later.
         o.wayland = true;
         return true;
     }},
    {Var::XScreensaverWindow, "XSCREENSAVER_WINDOW", "a window id, 0x hex or decimal", parse_window},
    {Var::XssSleepLockFd, "XSS_SLEEP_LOCK_FD", "a descriptor number", parse_descriptor, true},
    {Var::Home, "HOME", nullptr, nullptr},
    {Var::XdgConfigHome, "XDG_CONFIG_HOME", nullptr, nullptr},
    {Var::XdgRuntimeDir, "XDG_RUNTIME_DIR", nullptr, nullptr},
    {Var::TmpDir, "TMPDIR", nullptr, nullptr},
    {Var::Video, "PELORIN_VIDEO", "wayland, x11 or headless",
     [](std::string_view v, Options& o) { return o.video_asked = parse_video(v, o); }},
    {Var::Colors, "PELORIN_COLORS", "16, 256 or direct", parse_colors},
    {Var::Windir, "PELORIN_WINDIR", nullptr,
     [](std::string_view v, Options& o) {
         o.windir = v;
         return true;
     }},
    {Var::Time, "PELORIN_TIME", "seconds since 1970",
     [](std::string_view v, Options& o) {
         int64_t t = 0;
         if (!parse_int64(v, t) || t < 0) return false;
         o.start_time = t;
         return true;
     }},
    {Var::Screen, "PELORIN_SCREEN", "WIDTHxHEIGHT, 1 to 8192 each",
     [](std::string_view v, Options& o) { return parse_screen(v, o.screen); }},
    {Var::Desktop, "PELORIN_DESKTOP", nullptr,
     [](std::string_view v, Options& o) {
         o.desktop_png = v;
         return true;
     }},
    {Var::Script, "PELORIN_SCRIPT", nullptr,
     [](std::string_view v, Options& o) {
         o.script_path = v;
         return true;
     }},
    {Var::HelpViewer, "PELORIN_HELP_VIEWER", nullptr,
     [](std::string_view v, Options& o) {
         o.help_viewer = v;
         return true;
     }},
    {Var::Datadir, "PELORIN_DATADIR", nullptr,
     [](std::string_view v, Options& o) {
         o.data_dir = v;
         return true;
     }},
    {Var::Ime, "PELORIN_IME", "on or off",
     [](std::string_view v, Options& o) { return parse_switch(v, "on", "off", o.ime_on); }},
    {Var::Scale, "PELORIN_SCALE", "auto or 1 to 4", parse_scale},
    {Var::X11Shm, "PELORIN_X11_SHM", "0 or 1",
     [](std::string_view v, Options& o) { return parse_switch(v, "1", "0", o.x11_shm); }},
    {Var::Stats, "PELORIN_STATS", "0 or 1",
     [](std::string_view v, Options& o) { return parse_switch(v, "1", "0", o.stats); }},
    {Var::StatsT0, "PELORIN_STATS_T0", "SECONDS.FRACTION since 1970",
     [](std::string_view v, Options&) { return exec_time_ns_of(std::string(v).c_str()) >= 0; }},
    {Var::Keeper, "PELORIN_KEEPER", nullptr,
     [](std::string_view v, Options& o) {
         o.keeper_link = v;
         return true;
     }},
    {Var::TraceWindows, "PELORIN_TRACE_WINDOWS", nullptr,
     [](std::string_view v, Options& o) {
         o.trace_windows = v;
         return true;
     }},
};

const Variable& entry(Var v) {
    for (const Variable& e : kVariables)
        if (e.var == v) return e;
    // A Var added without a row in the table would be read as DISPLAY.
    return kVariables[0]; // every Var has its entry
}

// Returns false in every case so that a caller can report and fail in one statement. expected must
// not be null, which options_from_env makes sure of before it calls.
bool bad(std::string& error, const char* name, const char* value, const char* expected) {
    error = std::string(name) + "='" + value + "' is not valid (expected " + expected + ")";
    return false;
}

} // namespace

const char* variable_name(Var v) { return entry(v).name; }

const char* env_value(Var v) {
    const char* value = std::getenv(entry(v).name);
    // The pointer leads into the environment itself, so a later setenv or unsetenv may invalidate
    // it; copy the text to keep it.
    return (value && *value) ? value : nullptr;
}

bool options_from_env(Options& o, std::string& error) {
    // Starts from the defaults, so nothing of the caller's earlier value survives. After a failure
    // o holds what was applied up to the bad variable.
    o = Options{};
    for (const Variable& e : kVariables) {
        const char* v = env_value(e.var);
        // Rows without apply are in the table for their name alone, which env_value looks up.
        if (!v || !e.apply) continue;
        // Where expected is null the result of apply is ignored. PELORIN_COLORS=8 is refused and
        // has an expected text, so it goes on to the error.
        if (e.apply(v, o) || !e.expected) continue;
        if (!e.passed_over) return bad(error, e.name, v, e.expected);
        // A text of its own, so that error stays untouched when the start goes on.
        std::string why;
        bad(why, e.name, v, e.expected);
        std::fprintf(stderr, "pelorin.scr: %s; passed over\n", why.c_str());
    }
    // Left until after the walk, so that the default is worked out only when PELORIN_WINDIR gave
    // nothing.
    if (o.windir.empty()) o.windir = default_windir();
    return true;
}

// An explicit PELORIN_VIDEO outweighs a Wayland display that was merely found. With DISPLAY and
// WAYLAND_DISPLAY set and nothing asked for, o.video is X11, yet a run that is not embedded gets
// Wayland and an embedded one X11. Wayland asked for where it cannot be used falls back to X11 if
// DISPLAY was set, otherwise to Headless.
Video video_for(const Options& o, bool runs, bool embedded) {
    if (o.video == Video::Link) return Video::Link;
    const bool wants_wayland = o.video == Video::Wayland || (!o.video_asked && o.wayland);
    if (runs && !embedded && wants_wayland) return Video::Wayland;
    if (o.video != Video::Wayland) return o.video;
    return o.x11_display ? Video::X11 : Video::Headless;
}

// The reference stays good, but a later set_options changes what it shows. Nothing here locks, so
// set the options before other threads read them.
const Options& options() { return g_options; }
void set_options(const Options& o) { g_options = o; }

} // namespace pelorin
