// What presenting cost, printed on standard error at exit when PELORIN_STATS=1:
// the bytes of pixels handed to the server per present, split into presents
// of a whole window and partial ones (a tick's block), and the time from the
// start to the saver's first painted frame.
#pragma once

#include <cstddef>

#include "platform/core/present_tally.h"

namespace pelorin::backend::x11 {

class Stats {
public:
    Stats();
    bool enabled() const { return enabled_; }
    void record_present(size_t bytes, bool whole_window);
    // A step of the start-up, with its time since the process started.
    void mark(const char* step);
    // The saver window's first present reached the server.
    void first_frame();
    bool have_first_frame() const { return first_frame_ms_ >= 0; }
    void print() const;

private:
    bool enabled_ = false;
    double first_frame_ms_ = -1;
    struct Mark {
        const char* step = nullptr;
        double ms = 0;
    };
    Mark marks_[8];
    int mark_count_ = 0;
    PresentTally tally_;
};

} // namespace pelorin::backend::x11
