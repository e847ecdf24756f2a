/*
 * Stores pixels in rows whose memory is written as late as possible, and collects changed
 * rectangles. A large owned surface has a state byte for each row: memory, zero, or showing a
 * backdrop. Filling with zero or showing a backdrop then only changes states; the pixels are made
 * when a row is written or read through rows, while peek can produce them without touching the
 * state. lazy_count_ and backdrop_rows_ must agree with the state bytes, as the row functions
 * consult lazy_count_ before they look into the table.
 */
#include "platform/core/surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

// Planar16 counts as 4 planes of 1 bit here, though the surface stores each such pixel in a whole
// byte.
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

// Widened before multiplying, since the product of two int sides can overflow an int.
long long area(const Rect& r) { return static_cast<long long>(r.width()) * r.height(); }

bool covers(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// Keeps at most kMaxRects rectangles that together cover everything added; they may cover more
// than that.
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
            // Two 10 x 10 blocks, one shifted 5 to the right, unite to 150, which is not above
            // 200, so they merge. Two that touch only at a corner unite to 400 and stay apart.
            if (covers(incoming, rects_[i]) || area(u) <= area(rects_[i]) + area(incoming)) {
                incoming = u;
                // The last rectangle fills the gap, and the scan starts again, because the grown
                // one may now absorb one already passed. Each merge lowers count_, so the loop
                // ends.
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
    // -1 means no candidate yet; a real growth is never negative, as the union contains the old
    // rectangle.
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

namespace {

// A state byte holds the RowKind in its low two bits and kStale above them. A plain kZero row has
// memory that really is zero and can be read directly; kZero with kStale must be cleared first.
constexpr uint8_t kKindMask = 3;
constexpr uint8_t kStale = 4; // the row's memory holds pixels it no longer shows
constexpr uint8_t kMemory = static_cast<uint8_t>(RowKind::Memory);
constexpr uint8_t kZero = static_cast<uint8_t>(RowKind::Zero);
constexpr uint8_t kBackdrop = static_cast<uint8_t>(RowKind::Backdrop);

RowKind kind_of(uint8_t state) { return static_cast<RowKind>(state & kKindMask); }

} // namespace

Surface::Surface(Format format, int width, int height) : format_(format) { resize(width, height); }

Surface::Surface(Format format, int width, int height, uint8_t* external, int stride) : format_(format) {
    rebind(width, height, external, stride);
}

Surface::Surface(const Surface& o) { *this = o; }

// The copy owns its memory and packs its rows without gaps, even when o lies in external memory
// with a wider stride.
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
    start_rows();
    // Set after start_rows, which drops the backdrop.
    backdrop_ = o.backdrop_;
    backdrop_at_ = o.backdrop_at_;
    // The new memory is zero: rows not in o's memory stay out of this one's.
    for (int y = 0; y < height_; ++y) {
        const RowKind k = o.row_kind(y);
        if (lazy_capable() && k == RowKind::Zero) continue;
        if (lazy_capable() && k == RowKind::Backdrop) {
            set_backdrop(y);
            continue;
        }
        uint8_t* out = row_to_overwrite(y);
        // out doubles as peek's scratch, so a row that has to be generated lands in place. Only
        // when peek points into o's own memory is a copy needed.
        const uint8_t* in = o.peek(y, 0, width_, out);
        if (in != out) std::memcpy(out, in, static_cast<size_t>(stride_));
    }
    track_dirty_ = o.track_dirty_;
    dirty_ = o.dirty_;
    return *this;
}

Surface::Surface(Surface&& o) noexcept { *this = std::move(o); }

Surface& Surface::operator=(Surface&& o) noexcept {
    if (this == &o) return *this;
    // Found out before owned_ is moved, which empties o's store. An external pointer is carried
    // over as it is.
    const bool was_owned = o.owned_.data() && o.data_ == o.owned_.data();
    format_ = o.format_;
    width_ = o.width_;
    height_ = o.height_;
    stride_ = o.stride_;
    owned_ = std::move(o.owned_);
    data_ = was_owned ? owned_.data() : o.data_;
    track_dirty_ = o.track_dirty_;
    dirty_ = o.dirty_;
    lazy_ = std::move(o.lazy_);
    // The counts go to 0 along with the table: a count left behind would make o look up rows in an
    // empty lazy_.
    lazy_count_ = std::exchange(o.lazy_count_, 0);
    backdrop_rows_ = std::exchange(o.backdrop_rows_, 0);
    backdrop_ = std::move(o.backdrop_);
    backdrop_at_ = o.backdrop_at_;
    o.lazy_.clear();
    o.data_ = nullptr;
    o.width_ = o.height_ = o.stride_ = 0;
    return *this;
}

// A fresh owned store is zero: large ones start with every row unwritten.
void Surface::start_rows() {
    lazy_.clear();
    lazy_count_ = backdrop_rows_ = 0;
    backdrop_.reset();
    // Small or external surfaces get no table, and with lazy_count_ at 0 each of their rows counts
    // as memory.
    if (!data_ || owned_.size() < kLazyFrom || data_ != owned_.data()) return;
    lazy_.assign(static_cast<size_t>(height_), kZero);
    lazy_count_ = height_;
}

void Surface::set_state(int y, uint8_t state) const {
    uint8_t& s = lazy_[static_cast<size_t>(y)];
    // Each difference is -1, 0 or 1: from memory to zero adds 1 to lazy_count_, from zero to
    // backdrop adds nothing. It needs the old state, so s is replaced last.
    lazy_count_ += (state != kMemory) - (s != kMemory);
    backdrop_rows_ += (kind_of(state) == RowKind::Backdrop) - (kind_of(s) == RowKind::Backdrop);
    s = state;
}

// Makes the row's memory hold what the row shows. A zero row that is not stale needs no write,
// only the change of state.
void Surface::fill_memory(int y) const {
    const uint8_t s = lazy_[static_cast<size_t>(y)];
    uint8_t* p = data_ + static_cast<size_t>(y) * stride_;
    if (kind_of(s) == RowKind::Backdrop)
        backdrop_->fill_row(backdrop_at_.x, y + backdrop_at_.y, width_, reinterpret_cast<uint32_t*>(p));
    else if (s & kStale)
        std::memset(p, 0, static_cast<size_t>(stride_));
    set_state(y, kMemory);
}

// For a caller that may write just part of the row: the rest must already hold what was shown. The
// table must exist, which rows ensures by testing lazy_count_.
void Surface::own_row(int y) const {
    if (y >= 0 && y < height_ && lazy_[static_cast<size_t>(y)] != kMemory) fill_memory(y);
}

void Surface::read_row(int y) const {
    // Unwritten memory reads as the zero it is.
    if (y >= 0 && y < height_ && lazy_[static_cast<size_t>(y)] != kMemory &&
        lazy_[static_cast<size_t>(y)] != kZero)
        fill_memory(y);
}

uint8_t* Surface::rows(int top, int bottom) {
    // Testing lazy_count_ keeps the loop off an empty table and ends it as soon as the last lazy
    // row has become memory.
    for (int y = std::max(top, 0); lazy_count_ && y < std::min(bottom, height_); ++y) own_row(y);
    return data_ + static_cast<ptrdiff_t>(top) * stride_;
}

const uint8_t* Surface::rows(int top, int bottom) const {
    // Zero rows with clean memory stay lazy here, so reading them does not lose the cheap state.
    for (int y = std::max(top, 0); lazy_count_ && y < std::min(bottom, height_); ++y) read_row(y);
    return data_ + static_cast<ptrdiff_t>(top) * stride_;
}

// Skips the filling that own_row does, so the caller must write the full width; otherwise old
// memory would show through.
uint8_t* Surface::row_to_overwrite(int y) {
    if (lazy_count_ && y >= 0 && y < height_) set_state(y, kMemory);
    return data_ + static_cast<size_t>(y) * stride_;
}

RowKind Surface::row_kind(int y) const {
    if (!lazy_count_ || y < 0 || y >= height_) return RowKind::Memory;
    return kind_of(lazy_[static_cast<size_t>(y)]);
}

// Returns either a pointer into the surface or scratch, which must have room for width pixels. The
// row's state stays as it is, and x and y are not checked.
const uint8_t* Surface::peek(int y, int x, int width, uint8_t* scratch) const {
    const size_t at = static_cast<size_t>(x) * bytes_per_pixel(format_);
    const uint8_t s = lazy_count_ ? lazy_[static_cast<size_t>(y)] : kMemory;
    if (s == kMemory || s == kZero) return data_ + static_cast<size_t>(y) * stride_ + at;
    if (kind_of(s) == RowKind::Backdrop)
        backdrop_->fill_row(x + backdrop_at_.x, y + backdrop_at_.y, width,
                            reinterpret_cast<uint32_t*>(scratch));
    else
        std::memset(scratch, 0, static_cast<size_t>(width) * bytes_per_pixel(format_));
    return scratch;
}

void Surface::set_zero(int y) {
    const uint8_t s = lazy_[static_cast<size_t>(y)];
    // Clean means that the memory is still all zero. A row that was written and then zeroed
    // becomes kZero with kStale, and fill_memory clears it before the next partial write.
    const bool clean = s != kMemory && !(s & kStale);
    set_state(y, clean ? kZero : kZero | kStale);
}

void Surface::set_backdrop(int y) {
    const uint8_t s = lazy_[static_cast<size_t>(y)];
    // The backdrop is not drawn into memory here, so a clean row stays clean beneath it, and a
    // later set_zero can return it to plain kZero.
    const bool clean = s != kMemory && !(s & kStale);
    set_state(y, clean ? kBackdrop : kBackdrop | kStale);
}

uint32_t Surface::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = row(y);
    if (format_ != Format::Direct) return p[x];
    uint32_t v;
    // Copied bytewise, since external memory need not be aligned for a uint32_t.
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
    // Masked before the test for zero: 0xFF000000 on a Direct surface becomes 0 and takes the
    // cheap path.
    value &= pixel_mask(format_);
    const bool whole_rows = c.left == 0 && c.right == width_;
    for (int y = c.top; y < c.bottom; ++y) {
        if (whole_rows && lazy_capable() && value == 0) {
            set_zero(y);
            continue;
        }
        // A row filled from edge to edge has nothing to keep, so its old content is not produced
        // first.
        uint8_t* p = whole_rows ? row_to_overwrite(y) : row(y);
        if (format_ != Format::Direct) {
            std::memset(p + c.left, static_cast<int>(value), c.width());
        } else {
            // Fixed-size copies of an eight-pixel pattern compile to vector stores.
            uint8_t* start = p + 4 * static_cast<size_t>(c.left);
            const size_t bytes = 4 * static_cast<size_t>(c.width());
            uint8_t pattern[32];
            for (int i = 0; i < 8; ++i) std::memcpy(pattern + 4 * i, &value, 4);
            size_t i = 0;
            // A width of 19 pixels is 76 bytes: two copies of 32, then three single pixels.
            for (; i + sizeof pattern <= bytes; i += sizeof pattern)
                std::memcpy(start + i, pattern, sizeof pattern);
            for (; i < bytes; i += 4) std::memcpy(start + i, &value, 4);
        }
    }
}

// src's rows show the same backdrop from the same place as this one's would.
bool Surface::backdrop_matches(const Surface& src, int dy) const {
    return backdrop_ == src.backdrop_ && backdrop_at_.x == src.backdrop_at_.x &&
           backdrop_at_.y == src.backdrop_at_.y + dy;
}

// Row y takes src's row y + dy. src needs the same format and at least this width, since rows of
// width_ pixels are taken.
void Surface::copy_rows(const Surface& src, int top, int bottom, int dy) {
    // Cuts the range to rows that exist on both sides: with dy = -3, rows 0 to 2 have no source
    // and top becomes 3.
    top = std::max({top, 0, -dy});
    bottom = std::min({bottom, height_, src.height_ - dy});
    const size_t bytes = static_cast<size_t>(width_) * bytes_per_pixel(format_);
    // Rows that all go may leave a backdrop for src's.
    int replaced = 0;
    for (int y = top; backdrop_rows_ && y < bottom; ++y) replaced += row_kind(y) == RowKind::Backdrop;
    // A surface holds one backdrop for all its rows, so it changes only when each row showing the
    // old one is being replaced. With 10 such rows and 4 in the range, the old one stays and src's
    // rows are copied as pixels.
    if (lazy_capable() && src.backdrop_rows_ && !backdrop_matches(src, dy) && replaced == backdrop_rows_) {
        backdrop_ = src.backdrop_;
        // Shifted by dy so that row y here draws the same backdrop line as src's row y + dy.
        backdrop_at_ = {src.backdrop_at_.x, src.backdrop_at_.y + dy};
    }
    for (int y = top; y < bottom; ++y) {
        const RowKind k = src.row_kind(y + dy);
        if (lazy_capable() && k == RowKind::Zero) {
            set_zero(y);
        } else if (lazy_capable() && k == RowKind::Backdrop && backdrop_matches(src, dy)) {
            set_backdrop(y);
        } else {
            // Written straight into the row, whatever src's row holds.
            uint8_t* out = row_to_overwrite(y);
            const uint8_t* in = src.peek(y + dy, 0, width_, out);
            if (in != out) std::memcpy(out, in, bytes);
        }
    }
}

void Surface::show_backdrop(std::shared_ptr<const Backdrop> backdrop, Point at) {
    // Only Direct surfaces qualify, because fill_row writes 32-bit pixels.
    if (!backdrop || !data_ || format_ != Format::Direct) return;
    // Without a row table the backdrop is drawn at once and not kept.
    if (!lazy_capable()) {
        for (int y = 0; y < height_; ++y)
            backdrop->fill_row(at.x, y + at.y, width_, reinterpret_cast<uint32_t*>(row_to_overwrite(y)));
        return;
    }
    // Rows showing another backdrop, or this one from elsewhere, are
    // replaced whole: nothing of theirs need be kept.
    backdrop_ = std::move(backdrop);
    backdrop_at_ = at;
    for (int y = 0; y < height_; ++y) set_backdrop(y);
}

// The external memory stays the caller's and must outlive its use here. Unusable arguments, such
// as a stride shorter than a row, leave an empty surface.
void Surface::rebind(int width, int height, uint8_t* external, int stride) {
    owned_ = PixelStore();
    const bool usable = external && width > 0 && height > 0 && stride >= width * bytes_per_pixel(format_);
    width_ = usable ? width : 0;
    height_ = usable ? height : 0;
    stride_ = usable ? stride : 0;
    data_ = usable ? external : nullptr;
    start_rows();
}

void Surface::resize(int width, int height) {
    // One bad side empties both, so no surface has a width without a height.
    if (width <= 0 || height <= 0) width = height = 0;
    const int stride = width * bytes_per_pixel(format_);
    // Allocated before any member changes: if this throws, the surface is still whole. The old
    // pixels are not carried over.
    PixelStore store(static_cast<size_t>(stride) * height);
    width_ = width;
    height_ = height;
    stride_ = stride;
    owned_ = std::move(store);
    data_ = owned_.data();
    start_rows();
}

} // namespace pelorin
