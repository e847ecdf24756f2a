// The display scale: one logical pixel, the unit the program works in, is
// s x s device pixels, the unit surfaces are stored in.
#pragma once

#include <optional>

#include "platform/core/geometry.h"

namespace pelorin {

inline constexpr int kMaxScale = 4;

// The scale a screen of the given resolution wants: dpi / 96 rounded to the
// nearest whole number, 1 below 144 dpi and when the resolution is unknown,
// at most kMaxScale.
int scale_for_dpi(std::optional<double> dpi);
// A scale asked for (1 to kMaxScale), or 0 for the one the resolution wants.
int resolve_scale(int requested, std::optional<double> dpi);

// Division rounding toward minus infinity or plus infinity (s > 0).
int floor_div(int v, int s);
int ceil_div(int v, int s);

inline Point to_device(Point p, int s) { return {p.x * s, p.y * s}; }
inline Rect to_device(const Rect& r, int s) { return {r.left * s, r.top * s, r.right * s, r.bottom * s}; }
// The logical pixel that holds a device pixel.
inline Point to_logical(Point p, int s) { return {floor_div(p.x, s), floor_div(p.y, s)}; }
// The logical pixels that a device rectangle touches.
inline Rect covering_logical(const Rect& r, int s) {
    return {floor_div(r.left, s), floor_div(r.top, s), ceil_div(r.right, s), ceil_div(r.bottom, s)};
}
// The logical screen of a device screen: whole logical pixels only.
inline Size logical_size(Size device, int s) { return {device.width / s, device.height / s}; }

} // namespace pelorin
