#include "platform/xkb/mapped_keymap.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace pelorin::xkb {

MappedKeymap::MappedKeymap(int fd, uint32_t size) {
    if (fd < 0 || size == 0 || size > kMaxKeymapSize) return;
    // Pages past the file's end would fault on reading, so the file must
    // hold the whole size.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(size)) return;
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return;
    data_ = p;
    size_ = size;
}

MappedKeymap::~MappedKeymap() {
    if (data_) munmap(data_, size_);
}

std::string_view MappedKeymap::text() const {
    if (!data_) return {};
    std::string_view t(static_cast<const char*>(data_), size_);
    while (!t.empty() && t.back() == '\0') t.remove_suffix(1);
    return t;
}

} // namespace pelorin::xkb
