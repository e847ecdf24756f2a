// The rows of an area whose pixels differ from what they were before it was
// written (a block copied into a window, composed into the screen image),
// gathered into a few rectangles: rows that follow each other merge into one
// rectangle as wide as their spans, an unchanged row ends it. At most
// kMaxRects come out of one area; beyond that a new one joins the one it
// grows least, so nothing allocates and nothing changed is left out.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/core/geometry.h"

namespace pelorin {

class ChangedSpans {
public:
    static constexpr size_t kMaxRects = 8;

    void clear() {
        count_ = 0;
        open_ = false;
    }
    // Row y changed in [left, right); rows come top to bottom within a piece.
    void row(int y, int left, int right) {
        if (open_ && y == current_.bottom) {
            current_.left = std::min(current_.left, left);
            current_.right = std::max(current_.right, right);
            current_.bottom = y + 1;
            return;
        }
        close();
        current_ = {left, y, right, y + 1};
        open_ = true;
    }
    // The piece ends (or a row did not change): the open rectangle is done.
    void close() {
        if (!open_) return;
        open_ = false;
        add(current_);
    }
    // The rectangles, those that lie close merged first: two become one
    // where their union wastes at most a quarter of what they hold (pieces
    // of one block, cut where windows above it end, join again).
    std::span<const Rect> rects() {
        close();
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < count_ && !merged; ++i)
                for (size_t j = i + 1; j < count_ && !merged; ++j) {
                    const long held = area(rects_[i]) + area(rects_[j]);
                    const Rect u = rects_[i].unite(rects_[j]);
                    if (area(u) * 4 > held * 5) continue;
                    rects_[i] = u;
                    rects_[j] = rects_[--count_];
                    merged = true;
                }
        }
        return {rects_.data(), count_};
    }

private:
    void add(const Rect& r) {
        if (count_ < kMaxRects) {
            rects_[count_++] = r;
            return;
        }
        // Full: r joins the rectangle whose union with it grows least.
        size_t best = 0;
        long best_growth = -1;
        for (size_t i = 0; i < count_; ++i) {
            const Rect u = rects_[i].unite(r);
            const long growth = area(u) - area(rects_[i]);
            if (best_growth < 0 || growth < best_growth) best = i, best_growth = growth;
        }
        rects_[best] = rects_[best].unite(r);
    }
    static long area(const Rect& r) { return static_cast<long>(r.width()) * r.height(); }

    std::array<Rect, kMaxRects> rects_{};
    size_t count_ = 0;
    Rect current_;
    bool open_ = false;
};

} // namespace pelorin
