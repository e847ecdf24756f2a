// Raster operations on rows of stored pixel values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/surface.h"

namespace pelorin::gdi {

// The operation's truth table: bit (P << 2 | S << 1 | D) is the result for
// pattern P, source S and destination D (bits 16..23 of a raster code).
inline uint8_t rop_table(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }
inline bool rop_uses_source(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
inline bool rop_uses_pattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }

// Everything a row needs: the format's all-ones value and the pattern, each
// repeated across a 64-bit word in the format's layout.
struct RowOp {
    uint8_t table = 0xCC;
    uint64_t mask = 0;
    uint64_t pattern = 0;
};

RowOp make_row_op(uint32_t rop, Format format, uint32_t pattern_pixel);

// dst = op(pattern, src, dst) over n bytes. src may be null when the
// operation does not read it; src and dst may be the same row only for a
// straight copy (which moves).
void apply_row(const RowOp& op, uint8_t* dst, const uint8_t* src, size_t n);

} // namespace pelorin::gdi
