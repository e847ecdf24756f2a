// Block transfers. Both sides are clipped: destination pixels whose source
// lies outside the source DC are left as they are. Every DC's surface is at
// device resolution, so a transfer moves scale x scale device pixels for
// each logical one: unscaled ones as they are, stretches resampled at the
// device resolution.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/api_guard.h"
#include "platform/core/changed_spans.h"
#include "platform/gdi/changed_copy.h"
#include "platform/gdi/display.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/rop.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

struct Sides {
    Target dst;
    Target src; // no surface when the operation reads no source
    RowOp op;
};

uint32_t read_pixel(const uint8_t* row, int x, Format f) {
    if (f != Format::Direct) return row[x];
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
}

void write_pixel(uint8_t* row, int x, Format f, uint32_t v) {
    if (f != Format::Direct) {
        row[x] = static_cast<uint8_t>(v);
    } else {
        std::memcpy(row + 4 * x, &v, 4);
    }
}

uint8_t* scratch(size_t n) {
    std::vector<uint8_t>& b = row_buffer();
    if (b.size() < n) b.resize(n);
    return b.data();
}

// Looks up both DCs and the pattern. False: nothing to do (result given).
bool prepare(HDC dest, HDC src, DWORD rop, Sides& out, BOOL& result) {
    const Dc* d = dc_from(dest);
    const uint8_t table = rop_table(rop);
    const Dc* s = rop_uses_source(table) ? dc_from(src) : nullptr;
    result = TRUE;
    if (!d || (rop_uses_source(table) && !s)) {
        result = FALSE;
        return false;
    }
    out.dst = target_of(*d);
    if (!out.dst.surface) return false;
    if (s) {
        out.src = target_of(*s);
        if (!out.src.surface) return false;
    }
    const Format f = out.dst.surface->format();
    uint32_t pattern = 0;
    if (rop_uses_pattern(table)) {
        const Ink ink = brush_ink(*d, d->brush, f);
        if (!ink.visible) return false;
        pattern = ink.value;
    }
    out.op = make_row_op(rop, f, pattern);
    return true;
}

void convert_row(const uint8_t* src, Format sf, uint8_t* dst, Format df, int count) {
    const auto& sys = display().system_palette();
    for (int i = 0; i < count; ++i)
        write_pixel(dst, i, df, nearest_in(df, rgb_in(sf, sys, read_pixel(src, i, sf))));
}

// Below, coordinates and extents are in device pixels.

// Unscaled transfer of dr (destination surface coordinates, already clipped)
// from the source displaced by (dx, dy).
// Whole rows copied as they are from another surface: rows that are not in
// the source's memory stay out of the destination's too.
bool copies_whole_rows(const Sides& s, const Rect& dr, int dx) {
    const Surface* src = s.src.surface;
    const Surface& dst = *s.dst.surface;
    return src && src != &dst && s.op.table == 0xCC && src->format() == dst.format() && dx == 0 &&
           dr.left == 0 && dr.right == dst.width() && src->width() == dst.width();
}

// Rows of a surface wider than the block are rarely in the cache when a
// tick comes back to them (the saver's window, its snapshot): the rows a
// little ahead are asked for while this one is copied.
constexpr int kRowsAhead = 6;

void prefetch_bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i += 64) __builtin_prefetch(p + i);
}

// A straight copy top to bottom, each row's changed span noted (in pixels
// of the destination surface).
void copy_rows_noting_changes(uint8_t* drow, const uint8_t* srow, int dstride, int sstride, const Rect& dr,
                              int bpp, ChangedSpans& spans) {
    const size_t n = static_cast<size_t>(dr.width()) * bpp;
    for (int y = dr.top; y < dr.bottom; ++y, drow += dstride, srow += sstride) {
        if (y + kRowsAhead < dr.bottom) prefetch_bytes(drow + kRowsAhead * dstride, n);
        const ChangedBytes c = copy_row_changes(drow, srow, n);
        if (c.first == c.last) {
            spans.close();
            continue;
        }
        spans.row(y, dr.left + static_cast<int>(c.first) / bpp,
                  dr.left + static_cast<int>((c.last + bpp - 1) / bpp));
    }
}

// Copies the block; true when spans (given for a window's surface) then
// hold what of it changed, false when all of it may have.
bool copy_block(const Sides& s, const Rect& dr, int dx, int dy, ChangedSpans* spans) {
    Surface& dst = *s.dst.surface;
    const Format df = dst.format();
    const int bpp = bytes_per_pixel(df);
    const size_t n = static_cast<size_t>(dr.width()) * bpp;
    Surface* src = s.src.surface;
    if (copies_whole_rows(s, dr, dx)) {
        dst.copy_rows(*src, dr.top, dr.bottom, dy);
        return false;
    }
    const bool same = src == &dst;
    const bool convert = src && src->format() != df;
    const bool overlap = same && !dr.intersect(dr.offset(dx, dy)).empty();
    // Every row walked below is in memory first: a source read once (the
    // saver's snapshot bitmap, a block a tick) is read again from its own
    // memory, not from the picture behind it.
    dst.rows(std::min(dr.top, same ? dr.top + dy : dr.top),
             std::max(dr.bottom, same ? dr.bottom + dy : dr.bottom));
    if (src && !same) src->rows(dr.top + dy, dr.bottom + dy);
    // Moving down within one surface: go bottom-up so no source row is
    // overwritten before it is read; a row overlapping itself goes through
    // the scratch row unless it is a straight move.
    const bool bottom_up = overlap && dy < 0;
    const bool buffered = convert || (overlap && s.op.table != 0xCC);
    // Whole-width blocks of whole-width surfaces are one run of bytes.
    if (!overlap && !convert && dst.stride() == static_cast<int>(n) &&
        (!src || src->stride() == static_cast<int>(n))) {
        const size_t total = n * static_cast<size_t>(dr.height());
        apply_row(s.op, dst.row(dr.top), src ? src->row(dr.top + dy) : nullptr, total);
        return false;
    }
    // Rows are walked by pointer, one stride a step.
    const int first = bottom_up ? dr.bottom - 1 : dr.top;
    uint8_t* drow = dst.row(first) + static_cast<ptrdiff_t>(dr.left) * bpp;
    const ptrdiff_t dstep = bottom_up ? -dst.stride() : dst.stride();
    const uint8_t* srow = nullptr;
    ptrdiff_t sstep = 0;
    if (src) {
        srow = src->row(first + dy) + static_cast<ptrdiff_t>(dr.left + dx) * bytes_per_pixel(src->format());
        sstep = bottom_up ? -src->stride() : src->stride();
    }
    if (spans && src && !overlap && !buffered && s.op.table == 0xCC) {
        copy_rows_noting_changes(drow, srow, dst.stride(), src->stride(), dr, bpp, *spans);
        return true;
    }
    if (!buffered) {
        for (int i = 0; i < dr.height(); ++i, drow += dstep, srow += sstep) {
            if (i + kRowsAhead < dr.height()) {
                prefetch_bytes(drow + kRowsAhead * dstep, n);
                if (srow) prefetch_bytes(srow + kRowsAhead * sstep, n);
            }
            apply_row(s.op, drow, srow, n);
        }
        return false;
    }
    uint8_t* buf = scratch(n);
    for (int i = 0; i < dr.height(); ++i, drow += dstep, srow += sstep) {
        if (convert)
            convert_row(srow, src->format(), buf, df, dr.width());
        else
            std::memcpy(buf, srow, n);
        apply_row(s.op, drow, buf, n);
    }
    return false;
}

BOOL blit_unscaled(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    Sides s;
    BOOL result;
    if (!prepare(dest, src, rop, s, result)) return result;
    if (w <= 0 || h <= 0) return TRUE;
    Rect dr = Rect{x, y, x + w, y + h}.offset(s.dst.origin.x, s.dst.origin.y).intersect(s.dst.clip);
    int dx = 0, dy = 0;
    if (s.src.surface) {
        dx = sx + s.src.origin.x - (x + s.dst.origin.x);
        dy = sy + s.src.origin.y - (y + s.dst.origin.y);
        dr = dr.intersect(s.src.clip.offset(-dx, -dy));
    }
    if (dr.empty()) return TRUE;
    // In 256 colours a stored value's colour moves with the palette (the
    // saver renews it every tick): all of the block is shown again.
    const Surface& dst = *s.dst.surface;
    const bool noted = dst.tracks_dirty() && dst.format() != Format::Indexed256;
    ChangedSpans spans;
    if (!copy_block(s, dr, dx, dy, noted ? &spans : nullptr)) {
        mark_changed(s.dst, dr);
        return TRUE;
    }
    for (const Rect& r : spans.rects()) mark_changed(s.dst, r);
    return TRUE;
}

// Nearest-neighbour scaling: destination pixel u of an extent of n takes
// source pixel u * m / n of an extent of m, counted from the far end when
// exactly one of the two extents is negative.
struct Axis {
    int dst = 0, dst_len = 0, src = 0, src_len = 0;
    bool mirror = false;

    Axis(int d, int dl, int s, int sl) {
        if (dl < 0) {
            d += dl;
            dl = -dl;
            mirror = !mirror;
        }
        if (sl < 0) {
            s += sl;
            sl = -sl;
            mirror = !mirror;
        }
        dst = d, dst_len = dl, src = s, src_len = sl;
    }
    int source_of(int u) const {
        const int v = static_cast<int>(static_cast<int64_t>(u) * src_len / dst_len);
        return src + (mirror ? src_len - 1 - v : v);
    }
};

BOOL blit_scaled(HDC dest, const Axis& ax, const Axis& ay, HDC src, DWORD rop) {
    Sides s;
    BOOL result;
    if (!prepare(dest, src, rop, s, result)) return result;
    const Point dor = s.dst.origin, sor = s.src.origin;
    const Rect full = Rect{ax.dst, ay.dst, ax.dst + ax.dst_len, ay.dst + ay.dst_len}.offset(dor.x, dor.y);
    const Rect dr = full.intersect(s.dst.clip);
    if (dr.empty()) return TRUE;
    Surface& dst = *s.dst.surface;
    const Format df = dst.format();
    const int bpp = bytes_per_pixel(df);
    const Rect& sc = s.src.clip;
    // The valid destination columns form one run, the mapping being monotonic.
    int first = dr.right, last = dr.left;
    for (int X = dr.left; X < dr.right; ++X) {
        const int sxp = ax.source_of(X - full.left) + sor.x;
        if (sxp >= sc.left && sxp < sc.right) {
            first = std::min(first, X);
            last = X + 1;
        }
    }
    if (first >= last) return TRUE;
    const size_t n = static_cast<size_t>(last - first) * bpp;
    uint8_t* buf = scratch(n);
    const auto& sys = display().system_palette();
    for (int Y = dr.top; Y < dr.bottom; ++Y) {
        const uint8_t* srow = nullptr;
        if (Surface* src_surface = s.src.surface) {
            const int syp = ay.source_of(Y - full.top) + sor.y;
            if (syp < sc.top || syp >= sc.bottom) continue;
            const Format sf = src_surface->format();
            const uint8_t* row = src_surface->row(syp);
            for (int X = first; X < last; ++X) {
                uint32_t v = read_pixel(row, ax.source_of(X - full.left) + sor.x, sf);
                if (sf != df) v = nearest_in(df, rgb_in(sf, sys, v));
                write_pixel(buf, X - first, df, v);
            }
            srow = buf;
        }
        apply_row(s.op, dst.row(Y) + static_cast<size_t>(first) * bpp, srow, n);
    }
    mark_changed(s.dst, Rect{first, dr.top, last, dr.bottom});
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
            int16_t srcY, DWORD rop) try {
    const int s = display().scale();
    return blit_unscaled(dest, x * s, y * s, width * s, height * s, src, srcX * s, srcY * s, rop);
}
PELORIN_API_CATCH(0)

BOOL StretchBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
                int16_t srcY, int16_t srcWidth, int16_t srcHeight, DWORD rop) try {
    const int s = display().scale();
    if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
        return blit_unscaled(dest, x * s, y * s, width * s, height * s, src, srcX * s, srcY * s, rop);
    if (!rop_uses_source(rop_table(rop))) {
        const Axis ax(x * s, width * s, 0, 1), ay(y * s, height * s, 0, 1);
        return blit_unscaled(dest, ax.dst, ay.dst, ax.dst_len, ay.dst_len, src, 0, 0, rop);
    }
    if (width == 0 || height == 0) return TRUE;
    if (srcWidth == 0 || srcHeight == 0) return FALSE;
    return blit_scaled(dest, Axis(x * s, width * s, srcX * s, srcWidth * s),
                       Axis(y * s, height * s, srcY * s, srcHeight * s), src, rop);
}
PELORIN_API_CATCH(0)
