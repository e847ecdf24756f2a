// The row loops of the raster operations: one per truth table, made when
// the code is compiled, in two widths.
#include "platform/gdi/rop.h"

// Every helper that takes or returns a 32-byte vector is always inlined into
// AVX2 code, where the calling convention that GCC warns about never comes
// into play.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <array>
#include <cstring>
#include <utility>

#include "platform/gdi/rop_logic.h"

namespace pelorin::gdi {

namespace {

uint64_t repeat(Format f, uint32_t v) {
    v &= pixel_mask(f);
    if (f == Format::Direct) return uint64_t{v} | (uint64_t{v} << 32);
    return uint64_t{v} * 0x0101010101010101ull;
}

// Vectors of 64-bit words: two lanes in plain SSE2 on x86-64 (generic
// vector code elsewhere), four where the processor has AVX2.
typedef uint64_t Lanes __attribute__((vector_size(16)));
typedef uint64_t WideLanes __attribute__((vector_size(32)));

// Always inlined, so that the wide ones are only ever compiled into AVX2 code.
template <class V>
[[gnu::always_inline]] inline V load(const uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
[[gnu::always_inline]] inline void store(uint8_t* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// Whole vectors from byte i on, four a step while they last: returns where
// they stopped. Rows start on a pixel, so the bytes of every step line up
// with the repeated pattern and mask words. The mask keeps the bits that no
// pixel has at zero.
template <unsigned T, class V>
[[gnu::always_inline]] inline size_t vector_steps(uint8_t* dst, const uint8_t* src, size_t i, size_t n,
                                                  uint64_t pattern, uint64_t mask) {
    using rop_logic::of_three;
    constexpr size_t w = sizeof(V);
    const V p = V{} + pattern, m = V{} + mask;
    for (; i + 4 * w <= n; i += 4 * w) {
        const V s0 = load<V>(src + i), s1 = load<V>(src + i + w);
        const V s2 = load<V>(src + i + 2 * w), s3 = load<V>(src + i + 3 * w);
        const V d0 = load<V>(dst + i), d1 = load<V>(dst + i + w);
        const V d2 = load<V>(dst + i + 2 * w), d3 = load<V>(dst + i + 3 * w);
        store(dst + i, of_three<T>(p, s0, d0) & m);
        store(dst + i + w, of_three<T>(p, s1, d1) & m);
        store(dst + i + 2 * w, of_three<T>(p, s2, d2) & m);
        store(dst + i + 3 * w, of_three<T>(p, s3, d3) & m);
    }
    for (; i + w <= n; i += w) store(dst + i, of_three<T>(p, load<V>(src + i), load<V>(dst + i)) & m);
    return i;
}

// The last whole word of a row, then a last half word (a Direct pixel),
// then single bytes (pixels of one byte), from byte i on; each lines up
// with the low bits of the pattern and mask words.
template <unsigned T>
[[gnu::always_inline]] inline void tail_steps(uint8_t* dst, const uint8_t* src, size_t i, size_t n,
                                              uint64_t pattern, uint64_t mask) {
    using rop_logic::of_three;
    if (i + 8 <= n) {
        store(dst + i, of_three<T>(pattern, load<uint64_t>(src + i), load<uint64_t>(dst + i)) & mask);
        i += 8;
    }
    const auto p = static_cast<uint32_t>(pattern), m = static_cast<uint32_t>(mask);
    if (i + 4 <= n) {
        store(dst + i, of_three<T>(p, load<uint32_t>(src + i), load<uint32_t>(dst + i)) & m);
        i += 4;
    }
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(of_three<T>(p, uint32_t{src[i]}, uint32_t{dst[i]}) & m);
}

// Operations that ignore the source may have none: the destination stands
// in, and is not read for it.
template <unsigned T>
const uint8_t* source_or(const uint8_t* src, const uint8_t* dst) {
    if constexpr (rop_uses_source(T)) return src;
    return dst;
}

// One loop per truth table. A straight copy moves (its rows may overlap) and
// a destination kept as it is needs no loop at all.
template <unsigned T>
void table_loop(uint8_t* dst, const uint8_t* src, size_t n, uint64_t pattern, uint64_t mask) {
    if constexpr (T == 0xCC) {
        std::memmove(dst, src, n);
    } else if constexpr (T != 0xAA) {
        src = source_or<T>(src, dst);
        const size_t i = vector_steps<T, Lanes>(dst, src, 0, n, pattern, mask);
        tail_steps<T>(dst, src, i, n, pattern, mask);
    }
}

template <size_t... T>
constexpr std::array<RowLoop, sizeof...(T)> make_loops(std::index_sequence<T...>) {
    return {&table_loop<T>...};
}

constexpr std::array<RowLoop, 256> kLoops = make_loops(std::make_index_sequence<256>{});

#if defined(__x86_64__)
template <unsigned T>
[[gnu::target("avx2")]] void wide_table_loop(uint8_t* dst, const uint8_t* src, size_t n, uint64_t pattern,
                                             uint64_t mask) {
    if constexpr (T == 0xCC) {
        std::memmove(dst, src, n);
    } else if constexpr (T != 0xAA) {
        src = source_or<T>(src, dst);
        size_t i = vector_steps<T, WideLanes>(dst, src, 0, n, pattern, mask);
        i = vector_steps<T, Lanes>(dst, src, i, n, pattern, mask);
        tail_steps<T>(dst, src, i, n, pattern, mask);
    }
}

template <size_t... T>
constexpr std::array<RowLoop, sizeof...(T)> make_wide_loops(std::index_sequence<T...>) {
    return {&wide_table_loop<T>...};
}

constexpr std::array<RowLoop, 256> kWideLoops = make_wide_loops(std::make_index_sequence<256>{});

bool processor_has_avx2() { return __builtin_cpu_supports("avx2"); }
#else
constexpr const std::array<RowLoop, 256>& kWideLoops = kLoops;
bool processor_has_avx2() { return false; }
#endif

bool& wide_rows_chosen() {
    static bool wide = processor_has_avx2();
    return wide;
}

} // namespace

RowOp make_row_op(uint32_t rop, Format format, uint32_t pattern_pixel) {
    RowOp op;
    op.table = rop_table(rop);
    op.mask = repeat(format, pixel_mask(format));
    op.pattern = repeat(format, pattern_pixel);
    op.loop = (wide_rows_chosen() ? kWideLoops : kLoops)[op.table];
    return op;
}

void copy_row(uint8_t* dst, const uint8_t* src, size_t n, uint64_t, uint64_t) { std::memmove(dst, src, n); }

bool wide_rows_supported() { return processor_has_avx2(); }

void use_wide_rows(bool on) { wide_rows_chosen() = on && processor_has_avx2(); }

} // namespace pelorin::gdi
