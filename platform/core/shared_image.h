// A screen image in shared memory: made by the keeper, attached by the
// program that draws into it and by the display server that presents out of
// it. On X11 a System V segment (MIT-SHM names it by its id; the keeper
// marks it for removal at once, so that it goes with the last process that
// has it attached); on Wayland a sealed memory file, whose descriptor goes
// to the program over the link and to the compositor as a wl_shm pool.
// 32-bit pixels, rows of `stride` bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/link_protocol.h"
#include "platform/core/unique_fd.h"

namespace pelorin {

class SharedImage {
public:
    SharedImage() = default;
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    SharedImage(SharedImage&& o) noexcept;
    SharedImage& operator=(SharedImage&& o) noexcept;

    enum class Memory { SystemV, File };

    // A new image of width x height pixels, open to this user only, zeroed
    // (black). False when the system gives none.
    bool create(int width, int height, Memory memory = Memory::SystemV);
    // Attaches the segment that layout names; read_only for the snapshot.
    // False when it is not there, or is smaller than the layout says.
    bool attach(const link::ImageLayout& layout, bool read_only);
    // The image that a Screen message names: the memory file that came with
    // it when the layout's id is link::kPassedFd (false when it is smaller
    // than the layout says, or could shrink), else the segment.
    bool attach(const link::ImageLayout& layout, UniqueFd file, bool read_only);
    // Marks the segment for removal: it lives on while attached (Linux lets
    // a process attach a segment so marked until its last user detaches).
    void mark_removed();
    void detach();

    bool valid() const { return data_ != nullptr; }
    // The memory file of a File image; -1 for a segment.
    int fd() const { return file_.get(); }
    uint8_t* data() const { return data_; }
    link::ImageLayout layout() const { return layout_; }
    int width() const { return layout_.width; }
    int height() const { return layout_.height; }
    int stride() const { return layout_.stride; }
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>(y) * layout_.stride);
    }

private:
    size_t bytes() const { return static_cast<size_t>(layout_.stride) * static_cast<size_t>(layout_.height); }
    bool map(const link::ImageLayout& layout, bool read_only);

    uint8_t* data_ = nullptr;
    link::ImageLayout layout_;
    UniqueFd file_; // a File image's; mapped rather than attached
};

} // namespace pelorin
