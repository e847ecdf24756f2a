#include "platform/gdi/rop.h"

#include <cstring>

namespace pelorin::gdi {

namespace {

uint64_t repeat(Format f, uint32_t v) {
    v &= pixel_mask(f);
    if (f == Format::Direct) return uint64_t{v} | (uint64_t{v} << 32);
    return uint64_t{v} * 0x0101010101010101ull;
}

uint64_t load(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void store(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

uint64_t ternary(uint8_t t, uint64_t p, uint64_t s, uint64_t d) {
    uint64_t r = 0;
    for (int k = 0; k < 8; ++k) {
        if ((t >> k) & 1) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r;
}

// One loop per operation so each compiles to a tight body. Rows start on a
// pixel, so the bytes of every 8-byte step, the short tail included, line up
// with the repeated mask and pattern words.
template <class F>
void each_word(uint8_t* dst, const uint8_t* src, size_t n, uint64_t mask, F f) {
    size_t i = 0;
    if (src) {
        for (; i + 8 <= n; i += 8) store(dst + i, f(load(src + i), load(dst + i)) & mask);
    } else {
        for (; i + 8 <= n; i += 8) store(dst + i, f(0, load(dst + i)) & mask);
    }
    if (i == n) return;
    const size_t rest = n - i;
    uint64_t s = 0, d = 0;
    std::memcpy(&d, dst + i, rest);
    if (src) std::memcpy(&s, src + i, rest);
    const uint64_t v = f(s, d) & mask;
    std::memcpy(dst + i, &v, rest);
}

void fill_row(uint8_t* dst, size_t n, uint64_t word) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + i, word);
    if (i < n) std::memcpy(dst + i, &word, n - i);
}

} // namespace

RowOp make_row_op(uint32_t rop, Format format, uint32_t pattern_pixel) {
    RowOp op;
    op.table = rop_table(rop);
    op.mask = repeat(format, pixel_mask(format));
    op.pattern = repeat(format, pattern_pixel);
    return op;
}

void apply_row(const RowOp& op, uint8_t* dst, const uint8_t* src, size_t n) {
    const uint64_t m = op.mask;
    switch (op.table) {
    case 0xCC: std::memmove(dst, src, n); return;
    case 0x88: each_word(dst, src, n, m, [](uint64_t s, uint64_t d) { return s & d; }); return;
    case 0xEE: each_word(dst, src, n, m, [](uint64_t s, uint64_t d) { return s | d; }); return;
    case 0x66: each_word(dst, src, n, m, [](uint64_t s, uint64_t d) { return s ^ d; }); return;
    case 0x33: each_word(dst, src, n, m, [](uint64_t s, uint64_t) { return ~s; }); return;
    case 0x55: each_word(dst, nullptr, n, m, [](uint64_t, uint64_t d) { return ~d; }); return;
    case 0xAA: return;
    case 0xF0: fill_row(dst, n, op.pattern); return;
    case 0x00: fill_row(dst, n, 0); return;
    case 0xFF: fill_row(dst, n, m); return;
    default: {
        const uint8_t t = op.table;
        const uint64_t p = op.pattern;
        each_word(dst, rop_uses_source(t) ? src : nullptr, n, m,
                  [t, p](uint64_t s, uint64_t d) { return ternary(t, p, s, d); });
        return;
    }
    }
}

} // namespace pelorin::gdi
