// A screen image in a System V shared-memory segment: made by the keeper
// (which marks it for removal at once, so that it goes with the last process
// that has it attached), attached by the program that draws into it and by
// the X server that presents out of it. 32-bit pixels, rows of `stride`
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/link_protocol.h"

namespace pelorin {

class SharedImage {
public:
    SharedImage() = default;
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    SharedImage(SharedImage&& o) noexcept;
    SharedImage& operator=(SharedImage&& o) noexcept;

    // A new segment of width x height pixels, open to this user only, zeroed
    // (black). False when the system gives none.
    bool create(int width, int height);
    // Attaches the segment that layout names; read_only for the snapshot.
    // False when it is not there, or is smaller than the layout says.
    bool attach(const link::ImageLayout& layout, bool read_only);
    // Marks the segment for removal: it lives on while attached (Linux lets
    // a process attach a segment so marked until its last user detaches).
    void mark_removed();
    void detach();

    bool valid() const { return data_ != nullptr; }
    uint8_t* data() const { return data_; }
    link::ImageLayout layout() const { return layout_; }
    int width() const { return layout_.width; }
    int height() const { return layout_.height; }
    int stride() const { return layout_.stride; }
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>(y) * layout_.stride);
    }

private:
    uint8_t* data_ = nullptr;
    link::ImageLayout layout_;
};

} // namespace pelorin
