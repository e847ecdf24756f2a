/*
 * Turns a resolution into a whole scale factor, and divides coordinates with a fixed rounding
 * direction on both sides of zero.
 */
#include "platform/core/scale.h"

#include <algorithm>
#include <cmath>

namespace pelorin {

namespace {
constexpr double kBaseDpi = 96;
} // namespace

int scale_for_dpi(std::optional<double> dpi) {
    if (!dpi || !std::isfinite(*dpi) || *dpi <= 0) return 1;
    // 144 dpi gives floor(1.5 + 0.5) = 2.
    const double steps = std::floor(*dpi / kBaseDpi + 0.5);
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(kMaxScale)));
}

int resolve_scale(int requested, std::optional<double> dpi) {
    if (requested >= 1 && requested <= kMaxScale) return requested;
    return scale_for_dpi(dpi);
}

// floor_div(-1, 2) is -((1 + 1) / 2) = -1, where plain division gives 0.
int floor_div(int v, int s) { return v >= 0 ? v / s : -((-v + s - 1) / s); }
int ceil_div(int v, int s) { return -floor_div(-v, s); }

} // namespace pelorin
