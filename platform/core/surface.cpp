#include "platform/core/surface.h"

#include <algorithm>
#include <cstring>

namespace pelorin {

int bytes_per_pixel(Format f) { return f == Format::Direct ? 4 : 1; }

uint32_t pixel_mask(Format f) {
    switch (f) {
    case Format::Planar16: return 0x0Fu;
    case Format::Indexed256: return 0xFFu;
    case Format::Direct: return 0x00FFFFFFu;
    }
    return 0;
}

int device_planes(Format f) { return f == Format::Planar16 ? 4 : 1; }

int device_bits_per_pixel(Format f) {
    switch (f) {
    case Format::Planar16: return 1;
    case Format::Indexed256: return 8;
    case Format::Direct: return 24;
    }
    return 0;
}

// ------------------------------------------------------------------ dirty

namespace {

long long area(const Rect& r) { return static_cast<long long>(r.width()) * r.height(); }

bool covers(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

void DirtyRegion::add(const Rect& r) {
    if (r.empty()) return;
    Rect incoming = r;
    // Absorb every rectangle that merging costs nothing for (the union is no
    // bigger than the two apart), so repeated overlapping blocks stay one.
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = 0; i < count_; ++i) {
            if (covers(rects_[i], incoming)) return;
            Rect u = rects_[i].unite(incoming);
            if (covers(incoming, rects_[i]) || area(u) <= area(rects_[i]) + area(incoming)) {
                incoming = u;
                rects_[i] = rects_[--count_];
                merged = true;
                break;
            }
        }
    }
    if (count_ < kMaxRects) {
        rects_[count_++] = incoming;
        return;
    }
    // Full: fold into the rectangle whose union grows least.
    int best = 0;
    long long best_growth = -1;
    for (int i = 0; i < count_; ++i) {
        long long growth = area(rects_[i].unite(incoming)) - area(rects_[i]);
        if (best_growth < 0 || growth < best_growth) {
            best = i;
            best_growth = growth;
        }
    }
    rects_[best] = rects_[best].unite(incoming);
}

// ---------------------------------------------------------------- surface

Surface::Surface(Format format, int width, int height) : format_(format) { resize(width, height); }

Surface::Surface(Format format, int width, int height, uint8_t* external, int stride) : format_(format) {
    rebind(width, height, external, stride);
}

Surface::Surface(const Surface& o) { *this = o; }

Surface& Surface::operator=(const Surface& o) {
    if (this == &o) return *this;
    // The memory first: if it cannot be had, this surface stays as it was.
    const int stride = o.width_ * bytes_per_pixel(o.format_);
    PixelStore store(static_cast<size_t>(stride) * o.height_);
    format_ = o.format_;
    width_ = o.width_;
    height_ = o.height_;
    stride_ = stride;
    owned_ = std::move(store);
    data_ = owned_.data();
    for (int y = 0; y < height_; ++y) std::memcpy(row(y), o.row(y), stride_);
    track_dirty_ = o.track_dirty_;
    dirty_ = o.dirty_;
    return *this;
}

Surface::Surface(Surface&& o) noexcept { *this = std::move(o); }

Surface& Surface::operator=(Surface&& o) noexcept {
    if (this == &o) return *this;
    const bool was_owned = o.owned_.data() && o.data_ == o.owned_.data();
    format_ = o.format_;
    width_ = o.width_;
    height_ = o.height_;
    stride_ = o.stride_;
    owned_ = std::move(o.owned_);
    data_ = was_owned ? owned_.data() : o.data_;
    track_dirty_ = o.track_dirty_;
    dirty_ = o.dirty_;
    o.data_ = nullptr;
    o.width_ = o.height_ = o.stride_ = 0;
    return *this;
}

uint32_t Surface::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = row(y);
    if (format_ != Format::Direct) return p[x];
    uint32_t v;
    std::memcpy(&v, p + 4 * x, 4);
    return v;
}

void Surface::set(int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    value &= pixel_mask(format_);
    uint8_t* p = row(y);
    if (format_ != Format::Direct) {
        p[x] = static_cast<uint8_t>(value);
    } else {
        std::memcpy(p + 4 * x, &value, 4);
    }
}

void Surface::fill(const Rect& r, uint32_t value) {
    Rect c = r.intersect(bounds());
    if (c.empty()) return;
    value &= pixel_mask(format_);
    for (int y = c.top; y < c.bottom; ++y) {
        uint8_t* p = row(y);
        if (format_ != Format::Direct) {
            std::memset(p + c.left, static_cast<int>(value), c.width());
        } else {
            // Fixed-size copies of an eight-pixel pattern compile to vector stores.
            uint8_t* start = p + 4 * static_cast<size_t>(c.left);
            const size_t bytes = 4 * static_cast<size_t>(c.width());
            uint8_t pattern[32];
            for (int i = 0; i < 8; ++i) std::memcpy(pattern + 4 * i, &value, 4);
            size_t i = 0;
            for (; i + sizeof pattern <= bytes; i += sizeof pattern)
                std::memcpy(start + i, pattern, sizeof pattern);
            for (; i < bytes; i += 4) std::memcpy(start + i, &value, 4);
        }
    }
}

void Surface::rebind(int width, int height, uint8_t* external, int stride) {
    owned_ = PixelStore();
    const bool usable = external && width > 0 && height > 0 && stride >= width * bytes_per_pixel(format_);
    width_ = usable ? width : 0;
    height_ = usable ? height : 0;
    stride_ = usable ? stride : 0;
    data_ = usable ? external : nullptr;
}

void Surface::resize(int width, int height) {
    if (width <= 0 || height <= 0) width = height = 0;
    const int stride = width * bytes_per_pixel(format_);
    PixelStore store(static_cast<size_t>(stride) * height);
    width_ = width;
    height_ = height;
    stride_ = stride;
    owned_ = std::move(store);
    data_ = owned_.data();
}

} // namespace pelorin
