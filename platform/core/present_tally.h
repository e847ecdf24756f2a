// The bytes of pixels put on the server per present, split into presents of
// a whole window or image and partial ones (a tick's block), as the X11
// backend and the keeper count them with PELORIN_STATS=1. Both print them
// in the same words, which bench/x11_bench.sh reads.
#pragma once

#include <cstdint>

namespace pelorin {

class PresentTally {
public:
    void record(uint64_t bytes, bool whole);
    // Two lines on standard error.
    void print() const;

private:
    uint64_t whole_presents_ = 0, whole_bytes_ = 0;
    uint64_t partial_presents_ = 0, partial_bytes_ = 0, partial_max_ = 0;
};

} // namespace pelorin
