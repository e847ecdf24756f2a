/*
 * Adds up the bytes that each present's rectangles cover inside the image, notes whether one of
 * them covered it whole, and hands both to the tally.
 */
#include "platform/keeper/present_stats.h"

#include "platform/core/options.h"

namespace pelorin::keeper {

PresentStats::PresentStats() : enabled_(options().stats) {}

void PresentStats::record(std::span<const Rect> rects, Size size) {
    if (!enabled_) return;
    const Rect image{0, 0, size.width, size.height};
    uint64_t bytes = 0;
    bool whole = false;
    for (const Rect& r : rects) {
        const Rect c = r.intersect(image);
        if (c.empty()) continue;
        // Four bytes a pixel, so 100 by 50 counts 20000; overlapping rectangles count twice.
        bytes += static_cast<uint64_t>(c.width()) * static_cast<uint64_t>(c.height()) * 4;
        whole = whole || c == image;
    }
    tally_.record(bytes, whole);
}

void PresentStats::print() const {
    if (enabled_) tally_.print();
}

} // namespace pelorin::keeper
