// The parts of a rectangle that a set of covering rectangles leaves to see,
// found band by band: the covers' top and bottom edges cut the area into
// bands, and in each band the covers are plain intervals. Every pixel of
// the area that no cover hides is in exactly one piece.
#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/geometry.h"

namespace pelorin::backend::linked {

class Uncovered {
public:
    // Room for this many covers before the scratch grows.
    static constexpr size_t kCovers = 32;
    Uncovered() {
        edges_.reserve(2 * kCovers + 2);
        spans_.reserve(kCovers);
    }

    // Calls piece(Rect) for each visible part of area.
    template <class Piece>
    void for_each(const Rect& area, std::span<const Rect> covers, Piece&& piece) {
        if (area.empty()) return;
        edges_.clear();
        edges_.push_back(area.top);
        edges_.push_back(area.bottom);
        for (const Rect& c : covers)
            if (const Rect in = c.intersect(area); !in.empty()) {
                edges_.push_back(in.top);
                edges_.push_back(in.bottom);
            }
        std::sort(edges_.begin(), edges_.end());
        edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
        for (size_t i = 0; i + 1 < edges_.size(); ++i) band(area, covers, edges_[i], edges_[i + 1], piece);
    }

private:
    template <class Piece>
    void band(const Rect& area, std::span<const Rect> covers, int top, int bottom, Piece& piece) {
        spans_.clear();
        for (const Rect& c : covers)
            if (const Rect in = c.intersect(area); !in.empty() && in.top <= top && in.bottom >= bottom)
                spans_.emplace_back(in.left, in.right);
        std::sort(spans_.begin(), spans_.end());
        int x = area.left;
        for (const auto& [left, right] : spans_) {
            if (left > x) piece(Rect{x, top, left, bottom});
            x = std::max(x, right);
        }
        if (x < area.right) piece(Rect{x, top, area.right, bottom});
    }

    std::vector<int> edges_;
    std::vector<std::pair<int, int>> spans_;
};

} // namespace pelorin::backend::linked
