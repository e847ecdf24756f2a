#include "platform/keeper/present_stats.h"

#include "platform/core/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
        bytes += static_cast<uint64_t>(c.width()) * static_cast<uint64_t>(c.height()) * 4;
        whole = whole || c == image;
    }
    if (bytes == 0) return;
    if (whole) {
        ++whole_presents_;
        whole_bytes_ += bytes;
        return;
    }
    ++partial_presents_;
    partial_bytes_ += bytes;
    partial_max_ = std::max(partial_max_, bytes);
}

void PresentStats::print() const {
    if (!enabled_) return;
    std::fprintf(stderr, "pelorin.scr: stats: whole-window presents %llu, %llu bytes\n",
                 static_cast<unsigned long long>(whole_presents_),
                 static_cast<unsigned long long>(whole_bytes_));
    const uint64_t mean = partial_presents_ ? partial_bytes_ / partial_presents_ : 0;
    std::fprintf(
        stderr, "pelorin.scr: stats: partial presents %llu, %llu bytes, per present mean %llu max %llu\n",
        static_cast<unsigned long long>(partial_presents_), static_cast<unsigned long long>(partial_bytes_),
        static_cast<unsigned long long>(mean), static_cast<unsigned long long>(partial_max_));
}

} // namespace pelorin::keeper
