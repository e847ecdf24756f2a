/*
 * Converts colours between the emulated display's formats and the 32-bit words of an X visual.
 * describe_visual fills the layout that all the conversions rely on. Towards the server,
 * ColorTables::refresh turns that layout and the display's palette into lookup tables, and has to
 * run before convert, which only reads them. The way back unpacks each server pixel and either
 * stores its RGB word or looks for the display's nearest colour, remembering recent answers.
 */
#include "platform/backend/x11/pixels.h"

#include <bit>
#include <cstring>

namespace pelorin::backend::x11 {

namespace {

// Keeps the top bits of v when the mask is narrower than 8 bits and pads with zeros when it is
// wider; the mask's bits must be contiguous. With mask 0xF800, 0xFF becomes 31 in 5 bits and then
// 0xF800.
uint32_t pack_channel(uint8_t v, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = bits >= 8 ? uint32_t{v} << (bits - 8) : uint32_t{v} >> (8 - bits);
    return (value << shift) & mask;
}

uint8_t unpack_channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    // Repeat the top bits into the low ones, so full scale stays full scale.
    uint32_t out = v << (8 - bits);
    // For the 5-bit value 10110, out starts as 10110000, and one pass adds its top bits below:
    // 10110101. Narrower masks take more passes.
    for (int have = bits; have < 8; have += bits) out |= out >> have;
    return static_cast<uint8_t>(out);
}

bool host_is_lsb_first() { return std::endian::native == std::endian::little; }

// Copied bytewise, since callers pass byte pointers that need not be aligned for a 32-bit read.
uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

uint32_t PixelLayout::pack(Rgb c) const {
    const uint32_t v = pack_channel(c.r, red_mask) | pack_channel(c.g, green_mask) |
                       pack_channel(c.b, blue_mask) | alpha_bits;
    // The masks describe the word before swapping, so the swap comes last here and first in
    // unpack.
    return swap_bytes ? __builtin_bswap32(v) : v;
}

Rgb PixelLayout::unpack(uint32_t pixel) const {
    if (swap_bytes) pixel = __builtin_bswap32(pixel);
    return {unpack_channel(pixel, red_mask), unpack_channel(pixel, green_mask),
            unpack_channel(pixel, blue_mask)};
}

bool describe_visual(::Display* dpy, Visual* visual, int depth, PixelLayout& out, std::string& error) {
    if (!visual || visual->c_class != TrueColor || (depth != 24 && depth != 32)) {
        error = "the X screen needs a TrueColor visual of depth 24 or 32";
        return false;
    }
    int count = 0;
    int bpp = 0;
    // A depth that the server does not list leaves bpp at 0, and the visual is refused below.
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy, &count)) {
        for (int i = 0; i < count; ++i)
            if (f[i].depth == depth) bpp = f[i].bits_per_pixel;
        XFree(f);
    }
    if (bpp != 32) {
        error = "the X screen's images do not hold 32 bits per pixel";
        return false;
    }
    out.visual = visual;
    out.depth = depth;
    out.red_mask = static_cast<uint32_t>(visual->red_mask);
    out.green_mask = static_cast<uint32_t>(visual->green_mask);
    out.blue_mask = static_cast<uint32_t>(visual->blue_mask);
    // With 8-bit masks filling the low 24 bits this gives 0xFF000000.
    out.alpha_bits = depth == 32 ? ~(out.red_mask | out.green_mask | out.blue_mask) : 0;
    out.swap_bytes = (ImageByteOrder(dpy) == LSBFirst) != host_is_lsb_first();
    out.native = !out.swap_bytes && out.alpha_bits == 0 && out.red_mask == 0xFF0000u &&
                 out.green_mask == 0x00FF00u && out.blue_mask == 0x0000FFu;
    return true;
}

void ColorTables::refresh(const PixelLayout& layout, const ColorTable& d) {
    // built_ forces the first build, when the initial format and generation could match by chance.
    // The layout is not compared, so one object serves one layout.
    if (built_ && d.format() == format_ && d.palette_generation() == generation_) return;
    built_ = true;
    format_ = d.format();
    generation_ = d.palette_generation();
    if (format_ == Format::Direct) {
        for (int v = 0; v < 256; ++v) {
            const auto c = static_cast<uint8_t>(v);
            red_[v] = layout.pack({c, 0, 0});
            green_[v] = layout.pack({0, c, 0});
            blue_[v] = layout.pack({0, 0, c});
        }
        return;
    }
    const int colours = format_ == Format::Planar16 ? 16 : 256;
    // Entries past the 16 colours are filled too, so every byte of a surface is a valid index.
    for (int i = 0; i < 256; ++i)
        index_[i] = i < colours ? layout.pack(d.rgb_of(static_cast<uint32_t>(i))) : 0;
}

// r must lie within the surface; dst takes its top left pixel, and dst_stride counts bytes.
void ColorTables::convert(const Surface& s, const Rect& r, uint8_t* dst, int dst_stride) const {
    const int n = r.width();
    for (int y = r.top; y < r.bottom; ++y, dst += dst_stride) {
        auto* out = reinterpret_cast<uint32_t*>(dst);
        if (s.format() == Format::Direct) {
            const uint8_t* in = s.row(y) + static_cast<size_t>(r.left) * 4;
            for (int x = 0; x < n; ++x) {
                const uint32_t v = load(in + 4 * x);
                // Equals packing the whole colour at once: the channels use separate bits, the
                // alpha bits are the same in all three entries, and a byte swap does not mix bits.
                out[x] = red_[(v >> 16) & 0xFF] | green_[(v >> 8) & 0xFF] | blue_[v & 0xFF];
            }
        } else {
            const uint8_t* in = s.row(y) + r.left;
            for (int x = 0; x < n; ++x) out[x] = index_[in[x]];
        }
    }
}

uint32_t NearestConverter::lookup(uint32_t rgb) {
    // Folds the upper 12 bits onto the lower 12: 0x123456 gives 0x456 ^ 0x123 = 0x575. Colours
    // that share a slot replace each other.
    const uint32_t slot = (rgb ^ (rgb >> 12)) & (kSlots - 1);
    // Without used_, black (key 0) would match an empty slot and return its zero unsearched.
    if (used_[slot] && keys_[slot] == rgb) return values_[slot];
    const Rgb c{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    const uint32_t v = display_.nearest(c);
    used_[slot] = true;
    keys_[slot] = rgb;
    values_[slot] = static_cast<uint8_t>(v);
    return v;
}

void NearestConverter::convert_row(const uint8_t* src, int n, Surface& dst, int x, int y) {
    if (dst.format() == Format::Direct) {
        uint8_t* out = dst.row(y) + static_cast<size_t>(x) * 4;
        for (int i = 0; i < n; ++i) {
            uint32_t v = load(src + 4 * i);
            if (!layout_.native) {
                const Rgb c = layout_.unpack(v);
                v = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            }
            // A native word may carry anything in its unused top byte; the stored word has zero
            // there.
            v &= 0x00FFFFFFu;
            std::memcpy(out + 4 * i, &v, 4);
        }
        return;
    }
    uint8_t* out = dst.row(y) + x;
    for (int i = 0; i < n; ++i) {
        const Rgb c = layout_.unpack(load(src + 4 * i));
        out[i] = static_cast<uint8_t>(lookup((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b));
    }
}

} // namespace pelorin::backend::x11
