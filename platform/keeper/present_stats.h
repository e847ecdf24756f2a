// What presenting cost the keeper, printed on standard error when it ends
// with PELORIN_STATS=1, in the X11 backend's words (PresentTally) so that
// bench/x11_bench.sh reads either.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/geometry.h"
#include "platform/core/present_tally.h"

namespace pelorin::keeper {

class PresentStats {
public:
    PresentStats();
    // One Present message: its rectangles, clipped to an image of size.
    void record(std::span<const Rect> rects, Size size);
    void print() const;

private:
    bool enabled_ = false;
    PresentTally tally_;
};

} // namespace pelorin::keeper
