// A straight copy into a window's surface that also finds what it changed:
// the saver redraws a whole block each tick, of which only the old and the
// new ball differ from what the window held, and only that need be shown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin::gdi {

// The bytes [first, last) of a row that a copy changed; first == last when
// it changed none.
struct ChangedBytes {
    size_t first = 0, last = 0;
};

// Copies n bytes from src to dst (rows that do not overlap) and returns the
// span between the first and the last byte that differed.
ChangedBytes copy_row_changes(uint8_t* dst, const uint8_t* src, size_t n);

} // namespace pelorin::gdi
