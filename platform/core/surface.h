// Pixel storage for windows, bitmaps and the virtual screen.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/geometry.h"
#include "platform/core/pixel_store.h"

namespace pelorin {

// The three display formats. Stored values are what raster operations work
// on, so black is all zeros and white all ones in each of them.
enum class Format {
    Planar16,   // 4 planes of 1 bit: one byte per pixel holding the index 0..15
    Indexed256, // 1 plane of 8 bits: one byte per pixel, a system-palette index
    Direct,     // 24 bits: one 32-bit word per pixel, 0x00RRGGBB
};

int bytes_per_pixel(Format f);
// All-ones value of a pixel in the format (white).
uint32_t pixel_mask(Format f);
int device_planes(Format f);
int device_bits_per_pixel(Format f);

// Changed rectangles of a surface, merged as they come in. Bounded: past a
// few rectangles it folds them into their union, so tracking never allocates
// after construction.
class DirtyRegion {
public:
    static constexpr int kMaxRects = 8;
    void add(const Rect& r);
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    std::span<const Rect> rects() const { return {rects_, static_cast<size_t>(count_)}; }

private:
    Rect rects_[kMaxRects];
    int count_ = 0;
};

class Surface {
public:
    Surface() = default;
    Surface(Format format, int width, int height);
    // A surface over memory that someone else owns (a shared-memory image).
    Surface(Format format, int width, int height, uint8_t* external, int stride);
    // Copies own their pixels; moves keep them where they are.
    Surface(const Surface& o);
    Surface& operator=(const Surface& o);
    Surface(Surface&& o) noexcept;
    Surface& operator=(Surface&& o) noexcept;

    Format format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {width_, height_}; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    int stride() const { return stride_; }
    uint8_t* row(int y) { return data_ + static_cast<size_t>(y) * stride_; }
    const uint8_t* row(int y) const { return data_ + static_cast<size_t>(y) * stride_; }
    bool valid() const { return data_ != nullptr; }

    uint32_t get(int x, int y) const;
    void set(int x, int y, uint32_t value);
    // Fills r (clipped to the surface) with one stored value.
    void fill(const Rect& r, uint32_t value);
    // Re-seats the pixels onto new memory (a resized shared image); contents
    // that fit are kept by the caller, not here.
    void rebind(int width, int height, uint8_t* external, int stride);
    void resize(int width, int height);

    // Only top-level window surfaces track what changed since the last present.
    bool tracks_dirty() const { return track_dirty_; }
    void set_track_dirty(bool on) { track_dirty_ = on; }
    void mark_dirty(const Rect& r) {
        if (track_dirty_) dirty_.add(r.intersect(bounds()));
    }
    DirtyRegion& dirty() { return dirty_; }

private:
    Format format_ = Format::Direct;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PixelStore owned_;
    uint8_t* data_ = nullptr;
    bool track_dirty_ = false;
    DirtyRegion dirty_;
};

} // namespace pelorin
