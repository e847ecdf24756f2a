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

// Two 64-bit lanes: plain SSE2 on x86-64, generic vector code elsewhere.
typedef uint64_t Lanes __attribute__((vector_size(16)));

Lanes load_lanes(const uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store_lanes(uint8_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// One loop per operation so each compiles to a tight body: 32 bytes a step,
// then 8, then the rest. Rows start on a pixel, so the bytes of every step,
// the short tail included, line up with the repeated mask word.
// src is never null (operations that ignore it get dst).
template <class F>
void each_word(uint8_t* dst, const uint8_t* src, size_t n, uint64_t mask, F f) {
    const Lanes m = {mask, mask};
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const Lanes s0 = load_lanes(src + i), s1 = load_lanes(src + i + 16);
        store_lanes(dst + i, f(s0, load_lanes(dst + i)) & m);
        store_lanes(dst + i + 16, f(s1, load_lanes(dst + i + 16)) & m);
    }
    for (; i + 8 <= n; i += 8) store(dst + i, f(load(src + i), load(dst + i)) & mask);
    if (i == n) return;
    const size_t rest = n - i;
    uint64_t s = 0, d = 0;
    std::memcpy(&d, dst + i, rest);
    std::memcpy(&s, src + i, rest);
    const uint64_t v = f(s, d) & mask;
    std::memcpy(dst + i, &v, rest);
}

// The general truth table, a word at a time.
void ternary_row(uint8_t* dst, const uint8_t* src, size_t n, const RowOp& op) {
    const uint8_t t = op.table;
    const uint64_t p = op.pattern, mask = op.mask;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + i, ternary(t, p, load(src + i), load(dst + i)) & mask);
    if (i == n) return;
    const size_t rest = n - i;
    uint64_t s = 0, d = 0;
    std::memcpy(&d, dst + i, rest);
    std::memcpy(&s, src + i, rest);
    const uint64_t v = ternary(t, p, s, d) & mask;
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
    case 0x88: each_word(dst, src, n, m, [](auto s, auto d) { return s & d; }); return;
    case 0xEE: each_word(dst, src, n, m, [](auto s, auto d) { return s | d; }); return;
    case 0x66: each_word(dst, src, n, m, [](auto s, auto d) { return s ^ d; }); return;
    case 0x33: each_word(dst, src, n, m, [](auto s, auto) { return ~s; }); return;
    case 0x55: each_word(dst, dst, n, m, [](auto, auto d) { return ~d; }); return;
    case 0xAA: return;
    case 0xF0: fill_row(dst, n, op.pattern); return;
    case 0x00: fill_row(dst, n, 0); return;
    case 0xFF: fill_row(dst, n, m); return;
    default: ternary_row(dst, src && rop_uses_source(op.table) ? src : dst, n, op); return;
    }
}

} // namespace pelorin::gdi
