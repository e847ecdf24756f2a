/*
 * Narrows a row from both ends to the span where source and destination differ, then copies only
 * that span, so bytes outside it are never written.
 */
#include "platform/gdi/changed_copy.h"

#include <cstring>

namespace pelorin::gdi {

namespace {

constexpr size_t kBlock = 32;

// Whether kBlock bytes differ anywhere: no branch inside, so it vectorises.
bool block_differs(const uint8_t* a, const uint8_t* b) {
    uint64_t d = 0;
    for (size_t k = 0; k < kBlock; k += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        d |= x ^ y;
    }
    return d != 0;
}

} // namespace

ChangedBytes copy_row_changes(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t first = 0;
    while (first + kBlock <= n && !block_differs(dst + first, src + first)) first += kBlock;
    while (first < n && dst[first] == src[first]) ++first;
    if (first == n) return {n, n};
    // The byte at first is known to differ, which stops both backward loops before last reaches
    // it. With n = 100 and only byte 70 changed, the result is {70, 71}.
    size_t last = n;
    while (last >= first + kBlock && !block_differs(dst + last - kBlock, src + last - kBlock)) last -= kBlock;
    while (dst[last - 1] == src[last - 1]) --last;
    std::memcpy(dst + first, src + first, last - first);
    return {first, last};
}

} // namespace pelorin::gdi
