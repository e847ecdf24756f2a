// The keymap text a compositor passes as a file descriptor and a size,
// mapped read-only for as long as it is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorin::xkb {

// Keymaps are tens of kilobytes; a size far beyond is a fault, not a keymap.
inline constexpr uint32_t kMaxKeymapSize = 8u << 20;

class MappedKeymap {
public:
    // The descriptor stays the caller's. Empty when the descriptor is not a
    // regular file holding at least size bytes, or size is 0 or too large.
    MappedKeymap(int fd, uint32_t size);
    MappedKeymap(const MappedKeymap&) = delete;
    MappedKeymap& operator=(const MappedKeymap&) = delete;
    ~MappedKeymap();

    // The text without the terminating zeros; empty if nothing was mapped.
    std::string_view text() const;

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace pelorin::xkb
