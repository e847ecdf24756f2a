#include "platform/backend/link/desktop.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace pelorin::backend::linked {

namespace {
constexpr int kRowsAhead = 6;
} // namespace

// Read once, the snapshot is read whole: one call maps every page, where a
// fault for each would cost most of the first frame. A program that never
// shows the desktop maps none.
void Desktop::map_pages() const {
    mapped_ = true;
    if (image_.valid())
        madvise(image_.data(), static_cast<size_t>(image_.stride()) * static_cast<size_t>(image_.height()),
                MADV_POPULATE_READ);
}

void Desktop::fill_row(int x, int y, int width, uint32_t* out) const {
    if (!mapped_) map_pages();
    int from = 0, to = 0; // the part of the row that the snapshot holds
    if (image_.valid() && y >= 0 && y < image_.height()) {
        from = std::clamp(-x, 0, width);
        to = std::clamp(image_.width() - x, from, width);
    }
    // Rows are mostly read top to bottom, a block at a time, and are rarely
    // in the cache (nor their pages in the TLB): the row a little below is
    // asked for now.
    if (to > from && y + kRowsAhead < image_.height()) {
        const auto* ahead = reinterpret_cast<const char*>(image_.row(y + kRowsAhead) + x + from);
        for (size_t i = 0; i < static_cast<size_t>(to - from) * 4; i += 64) __builtin_prefetch(ahead + i);
    }
    std::memset(out, 0, static_cast<size_t>(from) * 4);
    // Copied first, then masked where it is: the copy keeps many cache lines
    // on their way at once (a block's rows are rarely in the cache), the
    // mask runs over what it just wrote.
    if (to > from) std::memcpy(out + from, image_.row(y) + x + from, static_cast<size_t>(to - from) * 4);
    for (int i = from; i < to; ++i) out[i] &= 0x00FFFFFFu;
    std::memset(out + to, 0, static_cast<size_t>(width - to) * 4);
}

} // namespace pelorin::backend::linked
