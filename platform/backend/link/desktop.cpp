#include "platform/backend/link/desktop.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace pelorin::backend::linked {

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
    std::memset(out, 0, static_cast<size_t>(from) * 4);
    const uint32_t* in = to > from ? image_.row(y) + x : nullptr;
    for (int i = from; i < to; ++i) out[i] = in[i] & 0x00FFFFFFu;
    std::memset(out + to, 0, static_cast<size_t>(width - to) * 4);
}

} // namespace pelorin::backend::linked
