// Raster operations on rows of stored pixel values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/surface.h"

namespace pelorin::gdi {

// The operation's truth table: bit (P << 2 | S << 1 | D) is the result for
// pattern P, source S and destination D (bits 16..23 of a raster code).
constexpr uint8_t rop_table(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }
constexpr bool rop_uses_source(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
constexpr bool rop_uses_pattern(uint8_t t) { return ((t >> 4) & 0x0F) != (t & 0x0F); }

// The loop of one truth table over n bytes of a row.
using RowLoop = void (*)(uint8_t* dst, const uint8_t* src, size_t n, uint64_t pattern, uint64_t mask);

// The loop of the straight copy (0xCC), which moves.
void copy_row(uint8_t* dst, const uint8_t* src, size_t n, uint64_t pattern, uint64_t mask);

// Everything a row needs: the format's all-ones value and the pattern, each
// repeated across a 64-bit word in the format's layout, and the table's loop.
struct RowOp {
    uint8_t table = 0xCC;
    uint64_t mask = 0;
    uint64_t pattern = 0;
    RowLoop loop = copy_row;
};

RowOp make_row_op(uint32_t rop, Format format, uint32_t pattern_pixel);

// The loops come in two sets, of 16-byte vectors everywhere and of 32-byte
// ones where the processor has AVX2; the wide set is used wherever it runs.
// Tests try both, for the same pixels.
bool wide_rows_supported();
void use_wide_rows(bool on);

// dst = op(pattern, src, dst) over n bytes. src may be null when the
// operation does not read it; src and dst may be the same row only for a
// straight copy (which moves).
inline void apply_row(const RowOp& op, uint8_t* dst, const uint8_t* src, size_t n) {
    op.loop(dst, src, n, op.pattern, op.mask);
}

} // namespace pelorin::gdi
