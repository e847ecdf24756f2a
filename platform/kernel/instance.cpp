#include "platform/kernel/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

bool is_key_directory(const std::string& key) { return !key.empty() && key[0] == '/'; }

std::string temp_root() {
    const char* t = std::getenv("TMPDIR");
    return t && *t == '/' ? std::string(t) : std::string("/tmp");
}

// Why a lock of this file or directory could be faked by someone else, or
// null when only the user can have made it.
const char* untrusted(const struct stat& st, bool directory) {
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return directory ? "it is not a directory" : "it is not a regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user";
    if (st.st_mode & (directory ? 077 : 022)) return "others can write it";
    return nullptr;
}

void say_not_trusted(const std::string& path, const char* why) {
    std::fprintf(stderr, "pelorin.scr: not trusting the instance lock %s: %s; running as the only instance\n",
                 path.c_str(), why);
}

// The directory of the user's own that holds display locks outside
// XDG_RUNTIME_DIR: made when missing, checked when found. Closed when it
// cannot be trusted (the reason said).
UniqueFd private_lock_directory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return UniqueFd();
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        say_not_trusted(dir, "it is not a directory of the user's");
        return UniqueFd();
    }
    if (const char* why = untrusted(st, true)) {
        say_not_trusted(dir, why);
        return UniqueFd();
    }
    return fd;
}

// Where the lock of a key lives, and whether its directory is ours to check.
struct Place {
    std::string dir;
    std::string path;
    bool private_temp = false; // the user's directory under $TMPDIR
};

Place place_for(const std::string& key) {
    if (is_key_directory(key)) return {key, key + "/.pelorin.lock"};
    const std::string name = "/pelorin-" + sanitized(key) + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return {runtime, runtime + name};
    const std::string dir = temp_root() + "/pelorin-" + std::to_string(::getuid());
    return {dir, dir + name, true};
}

} // namespace

std::string InstanceLock::lock_path(const std::string& key) { return place_for(key).path; }

bool InstanceLock::acquire(const std::string& key) {
    release();
    const Place place = place_for(key);
    UniqueFd dir_fd;
    if (place.private_temp) {
        dir_fd = private_lock_directory(place.dir);
        if (!dir_fd.valid()) return false;
    } else if (is_key_directory(key)) {
        make_private_directories(key); // a first run: none yet
    }
    // Close-on-exec: a help viewer started later must not inherit the lock.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    const std::string name = place.path.substr(place.dir.size() + 1);
    UniqueFd fd(dir_fd.valid() ? ::openat(dir_fd.get(), name.c_str(), kFlags, 0600)
                               : ::open(place.path.c_str(), kFlags, 0600));
    if (!fd.valid()) return false; // no lock to be had: behave as the only instance
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    if (const char* why = untrusted(st, false)) {
        say_not_trusted(place.path, why);
        return false;
    }

    const bool alone = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!lock_shared(fd.get())) return !alone;
    fd_ = std::move(fd);
    return !alone;
}

} // namespace pelorin::kernel
