// Each of the 256 raster operations as the shortest bitwise expression of its
// pattern, source and destination, worked out from the truth table when the
// code is compiled, so that a row applies it with a few whole-word operations
// and no branch. The operands may be 64-bit words or vectors of them.
#pragma once

#include <cstdint>

namespace pelorin::gdi::rop_logic {

// The sixteen functions of source and destination; bit (S << 1 | D) of U is
// the result for those bits. U is a constant, so only its case is compiled in.
template <unsigned U, class V>
[[gnu::always_inline]] inline V of_two(V s, V d) {
    switch (U) {
    case 0x0: return V{};
    case 0x1: return ~(s | d);
    case 0x2: return ~s & d;
    case 0x3: return ~s;
    case 0x4: return s & ~d;
    case 0x5: return ~d;
    case 0x6: return s ^ d;
    case 0x7: return ~(s & d);
    case 0x8: return s & d;
    case 0x9: return ~(s ^ d);
    case 0xA: return d;
    case 0xB: return ~s | d;
    case 0xC: return s;
    case 0xD: return s | ~d;
    case 0xE: return s | d;
    default: return ~V{};
    }
}

// Split on the pattern: the low half of the table is the function of S and D
// where P is 0, the high half where P is 1; both are joined by P with the
// fewest operations their relation allows.
template <unsigned T, class V>
[[gnu::always_inline]] inline V of_three(V p, V s, V d) {
    constexpr unsigned off = T & 0xF, on = T >> 4;
    if constexpr (off == on)
        return of_two<off>(s, d);
    else if constexpr (on == 0x0)
        return ~p & of_two<off>(s, d);
    else if constexpr (off == 0x0)
        return p & of_two<on>(s, d);
    else if constexpr (on == 0xF)
        return p | of_two<off>(s, d);
    else if constexpr (off == 0xF)
        return ~p | of_two<on>(s, d);
    else if constexpr (on == (~off & 0xF))
        return p ^ of_two<off>(s, d);
    else {
        const V a = of_two<off>(s, d);
        return a ^ (p & (a ^ of_two<on>(s, d)));
    }
}

} // namespace pelorin::gdi::rop_logic
