#include "platform/core/areas.h"

namespace pelorin {

namespace {

// a less b: up to four bands, above, below, left and right of their overlap.
void less(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    const Rect o = a.intersect(b);
    if (o.empty()) {
        out.push_back(a);
        return;
    }
    const Rect parts[] = {{a.left, a.top, a.right, o.top},
                          {a.left, o.bottom, a.right, a.bottom},
                          {a.left, o.top, o.left, o.bottom},
                          {o.right, o.top, a.right, o.bottom}};
    for (const Rect& p : parts)
        if (!p.empty()) out.push_back(p);
}

} // namespace

std::vector<Rect> subtract(const Rect& area, std::span<const Rect> cuts) {
    std::vector<Rect> left;
    if (!area.empty()) left.push_back(area);
    for (const Rect& cut : cuts) {
        std::vector<Rect> next;
        for (const Rect& r : left) less(r, cut, next);
        left.swap(next);
    }
    return left;
}

} // namespace pelorin
