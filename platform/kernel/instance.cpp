#include "platform/kernel/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/kernel/directories.h"

namespace pelorin::kernel {
namespace {

// Another instance converts its lock to shared right after taking it
// exclusively, so a shared lock is normally granted at once; if something
// holds the file exclusively for long, go on without the lock.
constexpr int kSharedLockTries = 500;

std::string sanitized(const std::string& key) {
    std::string out;
    for (char c : key) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? std::string("default") : out;
}

bool lock_shared(int fd) {
    for (int i = 0; i < kSharedLockTries; ++i) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

std::string InstanceLock::lock_path(const std::string& key) {
    if (!key.empty() && key[0] == '/') return key + "/.pelorin.lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return std::string(runtime) + "/pelorin-" + sanitized(key) + ".lock";
    return "/tmp/pelorin-" + std::to_string(::getuid()) + "-" + sanitized(key) + ".lock";
}

bool InstanceLock::acquire(const std::string& key) {
    release();
    const std::string path = lock_path(key);
    if (!key.empty() && key[0] == '/') make_private_directories(key); // a first run: none yet
    // Close-on-exec: a help viewer started later must not inherit the lock.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return false; // no lock to be had: behave as the only instance

    const bool alone = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!lock_shared(fd.get())) return !alone;
    fd_ = std::move(fd);
    return !alone;
}

} // namespace pelorin::kernel
