// Pixel storage for windows, bitmaps and the virtual screen.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/backdrop.h"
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

// What a row of a surface holds where its memory does not: nothing yet
// (all zero), or its backdrop's pixels.
enum class RowKind : uint8_t { Memory, Zero, Backdrop };

// A surface of a megabyte or more keeps, for each row, whether its pixels
// are in memory: a row that was never written, was cleared to 0 or copied
// whole from such a row is not written until someone needs its memory
// (row() and everything built on it), so its pages are never touched where
// nobody looks. What a row reads as is the same either way.
class Surface {
public:
    // From this many bytes of pixels on, rows are kept lazily.
    static constexpr size_t kLazyFrom = PixelStore::kMappedFrom;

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
    // Row y in memory, to read and write.
    uint8_t* row(int y) {
        if (lazy_count_) own_row(y);
        return data_ + static_cast<size_t>(y) * stride_;
    }
    // Row y in memory, to read.
    const uint8_t* row(int y) const {
        if (lazy_count_) read_row(y);
        return data_ + static_cast<size_t>(y) * stride_;
    }
    // Rows top to bottom in memory, walked one stride a step; row(top).
    uint8_t* rows(int top, int bottom);
    const uint8_t* rows(int top, int bottom) const;
    // Row y, which the caller writes whole: it is not filled first.
    uint8_t* row_to_overwrite(int y);
    // The pixels of row y from x, width of them, without giving the row
    // memory: in the row itself, or written into scratch.
    const uint8_t* peek(int y, int x, int width, uint8_t* scratch) const;
    RowKind row_kind(int y) const;
    // What rows of kind Backdrop show, and from where.
    const Backdrop* backdrop() const { return backdrop_.get(); }
    Point backdrop_at() const { return backdrop_at_; }
    bool has_lazy_rows() const { return lazy_count_ > 0; }
    bool valid() const { return data_ != nullptr; }

    uint32_t get(int x, int y) const;
    void set(int x, int y, uint32_t value);
    // Fills r (clipped to the surface) with one stored value.
    void fill(const Rect& r, uint32_t value);
    // Rows top to bottom take src's rows top + dy to bottom + dy, whole (the
    // same format and width, another surface), lazily where src's are.
    void copy_rows(const Surface& src, int top, int bottom, int dy);
    // Every row shows backdrop from at: (x, y) is the backdrop's (x + at.x,
    // y + at.y). Direct colour only; other formats are left as they are.
    void show_backdrop(std::shared_ptr<const Backdrop> backdrop, Point at);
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
    void start_rows();
    bool lazy_capable() const { return !lazy_.empty(); }
    // Rows' pixels put into memory: own_row for writing, read_row for
    // reading (a row never written is zero in memory already).
    void own_row(int y) const;
    void read_row(int y) const;
    void fill_memory(int y) const;
    void set_state(int y, uint8_t state) const;
    void set_zero(int y);
    void set_backdrop(int y);
    bool backdrop_matches(const Surface& src, int dy) const;

    Format format_ = Format::Direct;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PixelStore owned_;
    uint8_t* data_ = nullptr;
    bool track_dirty_ = false;
    DirtyRegion dirty_;
    // Per row: its RowKind, and kStale where its memory is no longer zero.
    // Empty for small and external surfaces, whose rows are all in memory.
    mutable std::vector<uint8_t> lazy_;
    mutable int lazy_count_ = 0;    // rows not in memory
    mutable int backdrop_rows_ = 0; // rows that show the backdrop
    std::shared_ptr<const Backdrop> backdrop_;
    Point backdrop_at_;
};

} // namespace pelorin
