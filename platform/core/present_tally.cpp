/*
 * Adds presented bytes to two separate groups and prints the totals; nothing is ever reset, so the
 * figures cover the object's whole life.
 */
#include "platform/core/present_tally.h"

#include <algorithm>
#include <cstdio>

namespace pelorin {

void PresentTally::record(uint64_t bytes, bool whole) {
    // An empty present is not counted at all, so it cannot pull the mean down.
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

void PresentTally::print() const {
    std::fprintf(stderr, "pelorin.scr: stats: whole-window presents %llu, %llu bytes\n",
                 static_cast<unsigned long long>(whole_presents_),
                 static_cast<unsigned long long>(whole_bytes_));
    // Whole-number division: 31 bytes in 3 presents give 10. With no partial presents the mean is
    // 0, not a division by zero.
    const uint64_t mean = partial_presents_ ? partial_bytes_ / partial_presents_ : 0;
    std::fprintf(
        stderr, "pelorin.scr: stats: partial presents %llu, %llu bytes, per present mean %llu max %llu\n",
        static_cast<unsigned long long>(partial_presents_), static_cast<unsigned long long>(partial_bytes_),
        static_cast<unsigned long long>(mean), static_cast<unsigned long long>(partial_max_));
}

} // namespace pelorin
