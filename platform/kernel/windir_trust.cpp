// Whether the Windows directory is the user's alone.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/kernel/windir.h"

namespace pelorin::kernel {
namespace {

bool others_can_write(const struct stat& st) { return (st.st_mode & 022) != 0; }

// A folder above the Windows directory: another user who can write it can
// rename the directory away and put one of their own in its place, unless
// the sticky bit keeps the user's entries the user's.
const char* untrusted_ancestor(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return "a folder above it belongs to another user";
    if (others_can_write(st) && !(st.st_mode & S_ISVTX)) return "another user can write a folder above it";
    return nullptr;
}

const char* untrusted_own(const struct stat& st, bool directory) {
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return directory ? "it is not a folder" : "it is not a regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (others_can_write(st)) return "another user can write it";
    return nullptr;
}

} // namespace

std::string windows_dir_untrusted(const char* profile_file) {
    const std::string dir = windows_dir();
    if (dir.empty()) return {};
    std::error_code ec;
    // Links resolved: what counts is the folder the files are really in.
    const std::filesystem::path real =
        std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
    if (ec) return {};
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) {
        if (const char* why = untrusted_own(st, true)) return dir + ": " + why;
    }
    for (std::filesystem::path p = real.parent_path();; p = p.parent_path()) {
        if (::stat(p.c_str(), &st) == 0) {
            if (const char* why = untrusted_ancestor(st)) return dir + ": " + why + " (" + p.string() + ")";
        }
        if (p == p.parent_path()) break;
    }
    const auto file = resolve_windows_file(profile_file);
    if (file && ::stat(file->c_str(), &st) == 0) {
        if (const char* why = untrusted_own(st, false)) return file->string() + ": " + why;
    }
    return {};
}

} // namespace pelorin::kernel
