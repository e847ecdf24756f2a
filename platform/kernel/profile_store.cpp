#include "platform/kernel/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/kernel/directories.h"
#include "platform/kernel/unique_fd.h"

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

// Writes text to a new file beside target and renames it over target.
bool replace_file(int dir_fd, const std::filesystem::path& target, std::string_view text) {
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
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
    const std::filesystem::path dir = file.parent_path();
    if (dir.empty() || !make_private_directories(dir)) return false;
    UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd.valid() || !lock_exclusive(dir_fd.get())) return false;

    std::string current;
    std::optional<std::string> old;
    switch (read_profile_file(file, current)) {
    case ReadResult::Ok: old = std::move(current); break;
    case ReadResult::Missing: break;
    case ReadResult::Failed: return false;
    }
    const std::optional<std::string> updated = edit(old);
    if (!updated || (old && *updated == *old)) return true;
    return replace_file(dir_fd.get(), file, *updated);
}

} // namespace pelorin::kernel
