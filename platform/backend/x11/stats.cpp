#include "platform/backend/x11/stats.h"

#include "platform/core/options.h"
#include "platform/core/start_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelorin::backend::x11 {

Stats::Stats() : enabled_(options().stats) {}

void Stats::record_present(size_t bytes, bool whole_window) {
    if (bytes == 0) return;
    if (whole_window) {
        ++whole_presents_;
        whole_bytes_ += bytes;
        return;
    }
    ++partial_presents_;
    partial_bytes_ += bytes;
    partial_max_ = std::max<uint64_t>(partial_max_, bytes);
}

void Stats::mark(const char* step) {
    if (!enabled_ || mark_count_ == 8) return;
    marks_[mark_count_++] = {step, ms_since_start()};
}

void Stats::first_frame() {
    if (first_frame_ms_ < 0) first_frame_ms_ = ms_since_start();
}

void Stats::print() const {
    if (!enabled_) return;
    std::fprintf(stderr, "pelorin.scr: stats: first frame %.1f ms after start\n", first_frame_ms_);
    for (int i = 0; i < mark_count_; ++i)
        std::fprintf(stderr, "pelorin.scr: stats: %s at %.1f ms\n", marks_[i].step, marks_[i].ms);
    std::fprintf(stderr, "pelorin.scr: stats: whole-window presents %llu, %llu bytes\n",
                 static_cast<unsigned long long>(whole_presents_),
                 static_cast<unsigned long long>(whole_bytes_));
    const uint64_t mean = partial_presents_ ? partial_bytes_ / partial_presents_ : 0;
    std::fprintf(
        stderr, "pelorin.scr: stats: partial presents %llu, %llu bytes, per present mean %llu max %llu\n",
        static_cast<unsigned long long>(partial_presents_), static_cast<unsigned long long>(partial_bytes_),
        static_cast<unsigned long long>(mean), static_cast<unsigned long long>(partial_max_));
}

} // namespace pelorin::backend::x11
