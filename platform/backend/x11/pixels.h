// The server's pixels and the emulated display's: the layout of the visual's
// 32-bit pixels and conversion both ways.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/backend/x11/xlib.h"
#include "platform/core/colors.h"
#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace pelorin::backend::x11 {

// A TrueColor visual whose images hold one 32-bit word per pixel.
struct PixelLayout {
    Visual* visual = nullptr;
    int depth = 24;
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
    uint32_t alpha_bits = 0; // depth 32: the bits above the colour, set opaque
    bool swap_bytes = false; // the server's byte order is not ours
    // Its pixels are the Direct format's words as they are (0x00RRGGBB here).
    bool native = false;

    uint32_t pack(Rgb c) const;
    Rgb unpack(uint32_t pixel) const;
};

// False, with the reason, for a visual that this backend cannot draw on.
bool describe_visual(::Display* dpy, Visual* visual, int depth, PixelLayout& out, std::string& error);

// Server pixel values for the emulated display's pixels, rebuilt when the
// display's format or system palette changes. Pixels are converted as they
// are presented: a palette change shows where the program repaints (the
// ball's block on every tick), as nothing else uses the palette's slots.
class ColorTables {
public:
    void refresh(const PixelLayout& layout, const ColorTable& display);
    // Converts r of the surface to server pixels at dst (its own stride).
    void convert(const Surface& s, const Rect& r, uint8_t* dst, int dst_stride) const;

private:
    bool built_ = false;
    Format format_ = Format::Direct;
    uint32_t generation_ = 0;
    std::array<uint32_t, 256> index_{};                  // 16 and 256 colours
    std::array<uint32_t, 256> red_{}, green_{}, blue_{}; // direct colour, per channel
};

// Server pixels to the emulated display's stored values, by nearest colour.
class NearestConverter {
public:
    NearestConverter(const PixelLayout& layout, const ColorTable& display)
        : layout_(layout), display_(display) {}
    // Converts a row of n server pixels into the surface row at x.
    void convert_row(const uint8_t* src, int n, Surface& dst, int x, int y);

private:
    uint32_t lookup(uint32_t rgb);
    const PixelLayout& layout_;
    const ColorTable& display_;
    // A small direct-mapped memo: desktops repeat their colours a lot.
    static constexpr int kSlots = 4096;
    std::array<uint32_t, kSlots> keys_{};
    std::array<uint8_t, kSlots> values_{};
    std::array<bool, kSlots> used_{};
};

} // namespace pelorin::backend::x11
