// The desktop as the keeper covered it: the snapshot that it shares,
// mapped read-only, shown by the program's windows where nothing is drawn
// yet. Windows and bitmaps that show it keep it mapped.
#pragma once

#include "platform/core/backdrop.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"
#include "platform/core/unique_fd.h"

namespace pelorin::backend::linked {

class Desktop final : public Backdrop {
public:
    // False when the snapshot that layout names (or the memory file that
    // came with it) cannot be attached.
    bool attach(const link::ImageLayout& layout, UniqueFd file) {
        return image_.attach(layout, std::move(file), true);
    }
    const link::ImageLayout layout() const { return image_.layout(); }
    // The server's words may carry bits above the colour: they are masked
    // where they are read.
    void fill_row(int x, int y, int width, uint32_t* out) const override;

private:
    void map_pages() const;

    SharedImage image_;
    mutable bool mapped_ = false;
};

} // namespace pelorin::backend::linked
