// What presenting cost the keeper, printed on standard error when it ends
// with PELORIN_STATS=1, in the X11 backend's words so that bench/x11_bench.sh
// reads either: the bytes of pixels put on the server per present, split into
// presents of the whole image and partial ones (a tick's block).
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/geometry.h"

namespace pelorin::keeper {

class PresentStats {
public:
    PresentStats();
    // One Present message: its rectangles, clipped to an image of size.
    void record(std::span<const Rect> rects, Size size);
    void print() const;

private:
    bool enabled_ = false;
    uint64_t whole_presents_ = 0, whole_bytes_ = 0;
    uint64_t partial_presents_ = 0, partial_bytes_ = 0, partial_max_ = 0;
};

} // namespace pelorin::keeper
