// The platform's settings, read from the PELORIN_* environment variables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace pelorin {

// Link: the keeper's child, which draws for the keeper alone; chosen by the
// link that the keeper hands it, never by the environment.
enum class Video { X11, Headless, Link };

struct Options {
    Video video = Video::Headless;
    Format colors = Format::Direct;
    std::string windir;                // the real directory shown as C:\WINDOWS
    std::optional<int64_t> start_time; // PELORIN_TIME
    Size screen{640, 480};             // headless only
    std::string desktop_png;           // headless only; empty: built-in picture
    std::string script_path;           // headless only; empty: no script
    std::string help_viewer = "xdg-open";
    std::string data_dir; // shipped data (help documents); PELORIN_DATADIR, else beside the program
    bool ime_on = false;  // PELORIN_IME: the input method's state at start
    int scale = 0;        // PELORIN_SCALE: 1 to kMaxScale, 0 for auto
};

// Reads the environment. On a bad value: false, and error names the variable.
bool options_from_env(Options& out, std::string& error);

// The options the platform was started with.
const Options& options();
void set_options(const Options& o);

} // namespace pelorin
