#include "platform/kernel/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/core/unique_fd.h"
#include "platform/kernel/directories.h"

namespace pelorin::kernel {
namespace {

// Far more than any profile; a bigger file is not one.
constexpr off_t kMaxProfileBytes = 16 * 1024 * 1024;
// A writer holds the lock for one small file write; waiting longer than this
// means something is wrong, and the write fails instead of hanging.
constexpr auto kLockPatience = std::chrono::seconds(5);

bool lock_exclusive(int fd) {
    const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Where a write of file lands: through any symbolic links (a profile kept in
// a dotfiles repository), so that the link stays a link. A loop of links, or
// a link that cannot be read, ends the walk where it is.
std::filesystem::path write_target(const std::filesystem::path& file) {
    std::filesystem::path at = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
        const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec || to.empty()) return at;
        at = (to.is_absolute() ? to : at.parent_path() / to).lexically_normal();
    }
    return at;
}

std::string temp_prefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

// Whether name is one of the temporary copies that replace_file makes for a
// file whose copies start with prefix: the prefix and six more characters.
bool is_temp_copy(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Copies of target that a writer killed before its rename left behind, each
// with whatever the file held (the stored password). Writers make them only
// under the directory lock that the caller holds, so none is in use.
void sweep_temp_copies(int dir_fd, const std::filesystem::path& target) {
    const int list_fd = ::dup(dir_fd);
    if (list_fd < 0) return;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return;
    }
    const std::string prefix = temp_prefix(target);
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (!is_temp_copy(e->d_name, prefix)) continue;
        if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir_fd, e->d_name, 0);
    }
    ::closedir(dir);
}

// Writes text to a new file beside target and renames it over target.
bool replace_file(int dir_fd, const std::filesystem::path& target, std::string_view text) {
    std::string temp = (target.parent_path() / (temp_prefix(target) + "XXXXXX")).string();
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) return false;
    const bool written =
        ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), text) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    ::fsync(dir_fd); // makes the rename itself durable; the data already is
    return true;
}

} // namespace

ReadResult read_profile_file(const std::filesystem::path& file, std::string& out) {
    out.clear();
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) {
        return ReadResult::Failed;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadResult::Failed;
        if (n == 0) break; // the file shrank meanwhile
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return ReadResult::Ok;
}

bool update_profile_file(const std::filesystem::path& file, const ProfileEdit& edit) {
    const std::filesystem::path target = write_target(file);
    const std::filesystem::path dir = target.parent_path();
    if (dir.empty() || !make_private_directories(dir)) return false;
    UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd.valid() || !lock_exclusive(dir_fd.get())) return false;
    sweep_temp_copies(dir_fd.get(), target);

    std::string current;
    std::optional<std::string> old;
    switch (read_profile_file(target, current)) {
    case ReadResult::Ok: old = std::move(current); break;
    case ReadResult::Missing: break;
    case ReadResult::Failed: return false;
    }
    const std::optional<std::string> updated = edit(old);
    if (!updated || (old && *updated == *old)) return true;
    return replace_file(dir_fd.get(), target, *updated);
}

} // namespace pelorin::kernel
