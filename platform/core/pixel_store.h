// Zeroed memory for a surface's pixels. A full-screen surface is tens of
// megabytes: those come straight from the kernel, already zero (no memset),
// take memory only where they are written, and in huge pages where it
// allows them (one fault per 2 MiB, not per 4 KiB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelorin {

class PixelStore {
public:
    PixelStore() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PixelStore(size_t bytes);
    ~PixelStore();
    PixelStore(PixelStore&& o) noexcept;
    PixelStore& operator=(PixelStore&& o) noexcept;
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    uint8_t* data() const { return mapped_ ? mapped_ : small_.get(); }
    size_t size() const { return size_; }

    // From this size on, the memory is mapped from the kernel.
    static constexpr size_t kMappedFrom = size_t{1} << 20;

private:
    void release() noexcept;

    std::unique_ptr<uint8_t[]> small_;
    uint8_t* mapped_ = nullptr;
    size_t size_ = 0;
};

} // namespace pelorin
