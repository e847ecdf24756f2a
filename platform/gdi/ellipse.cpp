// Ellipses by scanlines. A pixel belongs to the figure when its centre lies
// inside the ellipse inscribed in the box; every row keeps its middle
// pixel(s) and the middle row(s) run the full width, so the figure touches
// all four sides of its box even when it is very thin. Rows are symmetric
// by construction: row y covers [inset, w - inset). The figure is worked out
// at device resolution, so a scaled ellipse is smooth; its outline is one
// logical pixel, that is scale device pixels, wide.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/gdi/paint.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

uint64_t isqrt(uint64_t v) {
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// Left inset of row y of a w x h ellipse (w, h > 0, 0 <= y < h).
int row_inset(int w, int h, int y) {
    if (y == (h - 1) / 2 || y == h / 2) return 0;
    // Centre test in doubled coordinates: dx^2 h^2 + dy^2 w^2 <= w^2 h^2.
    // The product needs 128 bits for the largest boxes at a display scale.
    using Wide = unsigned __int128;
    const uint64_t W = static_cast<uint64_t>(w), H = static_cast<uint64_t>(h);
    const uint64_t dy = static_cast<uint64_t>(std::abs(2 * y + 1 - h));
    const auto limit = static_cast<uint64_t>(Wide{W * W} * (H * H - dy * dy) / (H * H));
    int64_t dx = static_cast<int64_t>(isqrt(limit));
    if (((dx ^ (w - 1)) & 1) != 0) --dx; // dx = w - 1 - 2x has the parity of w - 1
    const int inset = dx < 0 ? w : static_cast<int>((w - 1 - dx) / 2);
    return std::min(inset, (w - 1) / 2);
}

// The insets of recently drawn sizes: the ball repaints the same ten circles
// on every drifting tick, so their rows are worked out once.
class InsetCache {
public:
    // Null when the size is too large to keep.
    const std::vector<int>* rows(int w, int h) {
        if (h > kMaxRows) return nullptr;
        for (Entry& e : entries_)
            if (e.w == w && e.h == h) return &e.rows;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        e.w = w;
        e.h = h;
        e.rows.resize(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) e.rows[static_cast<size_t>(y)] = row_inset(w, h, y);
        return &e.rows;
    }

private:
    static constexpr int kEntries = 16;
    static constexpr int kMaxRows = 1024;
    struct Entry {
        int w = -1, h = -1;
        std::vector<int> rows;
    };
    Entry entries_[kEntries];
    int next_ = 0;
};

InsetCache& inset_cache() {
    static InsetCache c;
    return c;
}

} // namespace

BOOL Ellipse(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return FALSE;
    const Target t = target_of(*dc);
    if (!t.surface) return TRUE;
    const Rect r = to_surface(t, left, top, right, bottom);
    if (r.empty()) return TRUE;
    const Format f = t.surface->format();
    const Ink pen = pen_ink(*dc, f);
    const Ink brush = brush_ink(*dc, dc->brush, f);
    const int w = r.width(), h = r.height();
    const int first = std::max(0, t.clip.top - r.top);
    const int last = std::min(h, t.clip.bottom - r.top);
    const std::vector<int>* cached = inset_cache().rows(w, h);
    auto inset = [&](int y) {
        if (y < 0 || y >= h) return w;
        return cached ? (*cached)[static_cast<size_t>(y)] : row_inset(w, h, y);
    };
    // Inside pixels have the figure on all four sides as far as the outline
    // is wide: the insets run down to the middle rows and up again, so the
    // rows that far up and down have the larger insets of the rows between.
    const int wide = t.scale;
    for (int y = first; y < last; ++y) {
        const int x0 = inset(y);
        const int in = std::max({x0 + wide, inset(y - wide), inset(y + wide)});
        const int sy = r.top + y;
        if (!pen.visible) {
            if (brush.visible) span(t, sy, r.left + x0, r.right - x0, brush.value);
            continue;
        }
        if (in >= w - in || (brush.visible && brush.value == pen.value)) {
            span(t, sy, r.left + x0, r.right - x0, pen.value);
            continue;
        }
        if (brush.visible) span(t, sy, r.left + in, r.right - in, brush.value);
        span(t, sy, r.left + x0, r.left + in, pen.value);
        span(t, sy, r.right - in, r.right - x0, pen.value);
    }
    mark_changed(t, r);
    return TRUE;
}
PELORIN_API_CATCH(0)
