// The platform's settings, and the one reader of the environment: every
// variable that the program or the keeper reads is in one table
// (options.cpp), checked there once at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace pelorin {

// Link: the keeper's child, which draws for the keeper alone; chosen by the
// link that the keeper hands it, never by the environment. Wayland: a run
// of the saver under the Wayland keeper; anything else is an X11 window
// (through Xwayland) or headless.
enum class Video { X11, Headless, Link, Wayland };

struct Options {
    Video video = Video::Headless;
    bool video_asked = false; // PELORIN_VIDEO chose it: WAYLAND_DISPLAY does not
    Format colors = Format::Direct;
    std::string windir;                // the real directory shown as C:\WINDOWS
    std::optional<int64_t> start_time; // PELORIN_TIME
    Size screen{640, 480};             // headless only
    std::string desktop_png;           // headless only; empty: built-in picture
    std::string script_path;           // headless only; empty: no script
    std::string help_viewer = "xdg-open";
    std::string data_dir;           // shipped data (help documents); PELORIN_DATADIR, else beside the program
    bool ime_on = false;            // PELORIN_IME: the input method's state at start
    int scale = 0;                  // PELORIN_SCALE: 1 to kMaxScale, 0 for auto
    unsigned long embed_window = 0; // XSCREENSAVER_WINDOW: a daemon's window to draw in; 0 for none
    bool wayland = false;           // WAYLAND_DISPLAY is set: X grabs hold X clients only
    bool x11_display = false;       // DISPLAY is set (under Wayland: Xwayland)
    int sleep_lock_fd = -1;         // XSS_SLEEP_LOCK_FD: xss-lock's descriptor; -1 for none
    bool x11_shm = true;            // PELORIN_X11_SHM: 0 presents without shared memory
    bool stats = false;             // PELORIN_STATS: 1 prints what presenting cost
    std::string keeper_link;        // PELORIN_KEEPER as the keeper wrote it (link_protocol.h)
    std::string trace_windows;      // PELORIN_TRACE_WINDOWS: where the link writes its windows
};

// The variables of the table.
enum class Var {
    Display,
    WaylandDisplay,
    XScreensaverWindow,
    XssSleepLockFd,
    Home,
    XdgConfigHome,
    XdgRuntimeDir,
    TmpDir,
    Video,
    Colors,
    Windir,
    Time,
    Screen,
    Desktop,
    Script,
    HelpViewer,
    Datadir,
    Ime,
    Scale,
    X11Shm,
    Stats,
    StatsT0,
    Keeper,
    TraceWindows,
};

const char* variable_name(Var v);
// The variable's value as it is now; null when unset or empty. For the
// paths that are looked up when used (the lock's place, the settings'
// default place) and for messages.
const char* env_value(Var v);
inline const char* env_value_or(Var v, const char* fallback) {
    const char* value = env_value(v);
    return value ? value : fallback;
}

// The backend of this process. A run of the saver outside a daemon's window
// goes to the Wayland keeper when PELORIN_VIDEO says wayland, or when it says
// nothing and WAYLAND_DISPLAY is set; anything else asked for Wayland (the
// configuration dialog) is an X11 window where DISPLAY is set (Xwayland),
// else headless.
Video video_for(const Options& o, bool runs, bool embedded);

// Reads the environment. On a bad value: false, and error names the variable.
bool options_from_env(Options& out, std::string& error);

// The options the platform was started with.
const Options& options();
void set_options(const Options& o);

} // namespace pelorin
