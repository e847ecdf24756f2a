// What presenting cost, printed on standard error at exit when PELORIN_STATS=1:
// the bytes of pixels handed to the server per present, split into presents
// of a whole window and partial ones (a tick's block), and the time from the
// start to the saver's first painted frame.
#pragma once

#include <cstddef>
#include <cstdint>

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
    uint64_t whole_presents_ = 0, whole_bytes_ = 0;
    uint64_t partial_presents_ = 0, partial_bytes_ = 0, partial_max_ = 0;
};

} // namespace pelorin::backend::x11
