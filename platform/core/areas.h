// Rectangle sums: what of an area no monitor shows.
#pragma once

#include <span>
#include <vector>

#include "platform/core/geometry.h"

namespace pelorin {

// The parts of area that none of cuts covers, as rectangles that do not
// overlap.
std::vector<Rect> subtract(const Rect& area, std::span<const Rect> cuts);

} // namespace pelorin
