/*
 * Collects start-up times and present sizes while the program runs, and print() writes them to
 * standard error when statistics are enabled.
 */
#include "platform/backend/x11/stats.h"

#include "platform/core/options.h"
#include "platform/core/start_clock.h"

#include <cstdio>

namespace pelorin::backend::x11 {

Stats::Stats() : enabled_(options().stats) {}

void Stats::record_present(size_t bytes, bool whole_window) { tally_.record(bytes, whole_window); }

void Stats::mark(const char* step) {
    // Steps past the eighth are dropped, since marks_ has eight places. Only the pointer is kept,
    // so step must outlive this object, as a string literal does.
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
    tally_.print();
}

} // namespace pelorin::backend::x11
