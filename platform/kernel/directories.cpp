/*
 * Makes a missing directory path from the top down, recursing on the parent before each mkdir.
 */
#include "platform/kernel/directories.h"

#include <sys/stat.h>

#include <cerrno>

namespace pelorin::kernel {

bool make_private_directories(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !make_private_directories(parent)) return false;
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    // Another process may have made it since the first stat, which counts only if it is a
    // directory.
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace pelorin::kernel
