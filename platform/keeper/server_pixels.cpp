/*
 * Picks up the default visual's channel masks and pixel size, then uses the masks to turn
 * 0x00RRGGBB words into server pixels and back. of_screen has to fill the struct first, since the
 * masks start at 0 and an empty mask yields 0 for its channel in both directions.
 */
#include "platform/keeper/server_pixels.h"

#include <bit>

namespace pelorin::keeper {

namespace {

// v is 0 to 255. With the 5-bit mask 0xF800, 0xFF becomes 0xFF >> 3 = 0x1F, then 0x1F << 11 =
// 0xF800. A mask wider than 8 bits shifts v up instead.
unsigned long pack_channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = bits >= 8 ? v << (bits - 8) : v >> (8 - bits);
    return (static_cast<unsigned long>(value) << shift) & mask;
}

uint32_t unpack_channel(unsigned long pixel, uint32_t mask) {
    // Without this return, a mask of no bits would keep the loop below from ending, as have would
    // grow by 0.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
    if (bits >= 8) return v >> (bits - 8);
    // Repeat the top bits into the low ones, so full scale stays full scale.
    uint32_t out = v << (8 - bits);
    // For 5 bits, 0x1F becomes 0xF8 above, and 0xF8 >> 5 = 0x07 fills it up to 0xFF.
    for (int have = bits; have < 8; have += bits) out |= out >> have;
    return out & 0xFF;
}

} // namespace

bool ServerPixels::of_screen(::Display* dpy, ServerPixels& out) {
    const int screen = DefaultScreen(dpy);
    Visual* v = DefaultVisual(dpy, screen);
    if (!v || v->c_class != TrueColor) return false;
    out.visual = v;
    out.depth = DefaultDepth(dpy, screen);
    out.red_mask = static_cast<uint32_t>(v->red_mask);
    out.green_mask = static_cast<uint32_t>(v->green_mask);
    out.blue_mask = static_cast<uint32_t>(v->blue_mask);
    // Stays 0 when no format lists this depth, which makes the result false.
    out.bits_per_pixel = 0;
    int count = 0;
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy, &count)) {
        for (int i = 0; i < count; ++i)
            if (f[i].depth == out.depth) out.bits_per_pixel = f[i].bits_per_pixel;
        XFree(f);
    }
    const bool lsb_host = std::endian::native == std::endian::little;
    out.words = out.bits_per_pixel == 32 && out.red_mask == 0xFF0000u && out.green_mask == 0x00FF00u &&
                out.blue_mask == 0x0000FFu && (ImageByteOrder(dpy) == LSBFirst) == lsb_host;
    // At depth 32 the top byte is alpha, so words with 0 there cannot go out unchanged.
    out.native = out.words && out.depth == 24;
    return out.bits_per_pixel > 0;
}

unsigned long ServerPixels::pack(uint32_t rgb) const {
    // Depth 32: the bits above the colour are its alpha, opaque.
    const unsigned long alpha =
        depth == 32 ? ~static_cast<unsigned long>(red_mask | green_mask | blue_mask) : 0;
    return pack_channel((rgb >> 16) & 0xFF, red_mask) | pack_channel((rgb >> 8) & 0xFF, green_mask) |
           pack_channel(rgb & 0xFF, blue_mask) | (alpha & 0xFFFFFFFFul);
}

uint32_t ServerPixels::unpack(unsigned long pixel) const {
    return (unpack_channel(pixel, red_mask) << 16) | (unpack_channel(pixel, green_mask) << 8) |
           unpack_channel(pixel, blue_mask);
}

} // namespace pelorin::keeper
