/*
 * Pure functions that choose how the screen is held and convert between logical units and device
 * pixels. They keep no state, so the same arguments give the same result. In the conversions a
 * nonzero scale120 takes precedence over the whole-number scale.
 */
#include "platform/keeper_wayland/plan.h"

#include <algorithm>
#include <cmath>

namespace pelorin::keeper_wayland {

// A locking saver gets only SessionLock or Inhibitor, never the unprotected paths, even if those
// are all there is. why is written only when no path is returned.
std::optional<Path> choose_path(bool locks, const Offered& offered, std::string& why) {
    if (locks) {
        if (offered.session_lock) return Path::SessionLock;
        if (offered.inhibitor && offered.layer_shell) return Path::Inhibitor;
        if (offered.inhibitor)
            why = "the compositor offers zwlr_input_inhibit_manager_v1 but not zwlr_layer_shell_v1";
        else if (offered.layer_shell)
            why = "the compositor offers zwlr_layer_shell_v1 but neither ext_session_lock_manager_v1 nor "
                  "zwlr_input_inhibit_manager_v1";
        else
            why = "the compositor offers neither ext_session_lock_manager_v1 nor "
                  "zwlr_input_inhibit_manager_v1 with zwlr_layer_shell_v1";
        return std::nullopt;
    }
    if (offered.layer_shell) return Path::Overlay;
    if (offered.xdg_shell) return Path::Toplevel;
    why = "the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base";
    return std::nullopt;
}

const char* path_name(Path p) {
    switch (p) {
    case Path::SessionLock: return "ext_session_lock_v1";
    case Path::Inhibitor: return "zwlr_input_inhibitor_v1 and zwlr_layer_shell_v1";
    case Path::Overlay: return "zwlr_layer_shell_v1";
    case Path::Toplevel: return "xdg_toplevel";
    }
    return "";
}

// With scale120 at 180, a width of 1280 becomes 1920. Each side is at least 1, even for a logical
// size of 0.
Size device_size(Size logical, int32_t scale, uint32_t scale120) {
    const auto scaled = [&](int v) {
        if (scale120) return static_cast<int>(std::lround(static_cast<double>(v) * scale120 / 120.0));
        return v * std::max(1, scale);
    };
    return {std::max(1, scaled(logical.width)), std::max(1, scaled(logical.height))};
}

// For 1280 logical over 1920 device pixels, 100.5 gives 150. Positions outside are clamped to 0 or
// 1919, and an unknown size gives 0.
Point device_point(double sx, double sy, Size logical, Size device) {
    const auto axis = [](double s, int l, int d) {
        if (l <= 0 || d <= 0) return 0;
        const double v = std::floor(s * d / l);
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(d - 1)));
    };
    return {axis(sx, logical.width, device.width), axis(sy, logical.height, device.height)};
}

uint32_t dpi_milli_for_scale(int32_t scale, uint32_t scale120) {
    // For example, 180 gives 144000, which is 144 dpi.
    if (scale120) return scale120 * 800; // 96000 / 120
    if (scale > 0) return static_cast<uint32_t>(std::min(scale, 64)) * 96000;
    return 0;
}

} // namespace pelorin::keeper_wayland
