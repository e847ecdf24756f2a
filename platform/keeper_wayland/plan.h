// Which way the Wayland keeper holds the screen, from what the compositor
// offers: the pure choices, apart from the protocol code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/geometry.h"

namespace pelorin::keeper_wayland {

enum class Path {
    SessionLock, // ext_session_lock_v1: the compositor keeps the lock if the keeper dies
    Inhibitor,   // an overlay layer surface per output and the input inhibitor
    Overlay,     // an overlay layer surface per output, unprotected
    Toplevel,    // a fullscreen xdg_toplevel per output, unprotected
};

struct Offered {
    bool session_lock = false; // ext_session_lock_manager_v1
    bool inhibitor = false;    // zwlr_input_inhibit_manager_v1
    bool layer_shell = false;  // zwlr_layer_shell_v1
    bool xdg_shell = false;    // xdg_wm_base
};

// The path for a protected or an unprotected saver; none, with what is
// missing, when the compositor offers no way.
std::optional<Path> choose_path(bool locks, const Offered& offered, std::string& why);
const char* path_name(Path p);

// An output's size in device pixels for a surface of the given size in the
// compositor's logical units: scale120 (wp_fractional_scale_v1, 120ths)
// where known, else the whole-number scale of wl_output.
Size device_size(Size logical, int32_t scale, uint32_t scale120);

// The device pixel under a pointer at (sx, sy) on a surface of the given
// logical size showing an image of the given device size; inside it.
Point device_point(double sx, double sy, Size logical, Size device);

// The resolution the program's automatic scale reads: 96 dpi a step of the
// compositor's scale, x 1000; 0 when the compositor said nothing.
uint32_t dpi_milli_for_scale(int32_t scale, uint32_t scale120);

} // namespace pelorin::keeper_wayland
