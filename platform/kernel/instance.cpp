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

#include "platform/core/options.h"
#include "platform/kernel/directories.h"

namespace pelorin::kernel {
namespace {

// The bytes of the lock file: every instance holds a read lock on the
// first, a running saver on the second too. Open-file-description locks
// belong to the open file, not the process, and turn a write lock into a
// read lock in one step.
constexpr off_t kAnyByte = 0;
constexpr off_t kSaverByte = 1;

// Another instance turns its write lock into a read lock right after taking
// it, so a read lock is normally granted at once; if something holds the
// byte for writing for long, go on without it.
constexpr int kReadLockTries = 500;
// A file removed by the instance that left last, between this one's open and
// its lock, is opened afresh this many times.
constexpr int kOpenTries = 20;

bool lock_byte(int fd, short type, off_t byte, off_t len = 1) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Takes a read lock on the byte; true when another instance held it.
bool share_byte(int fd, off_t byte, bool& ok) {
    const bool alone = lock_byte(fd, F_WRLCK, byte);
    if (alone) {
        ok = lock_byte(fd, F_RDLCK, byte);
        return false;
    }
    for (int i = 0; i < kReadLockTries; ++i) {
        if (lock_byte(fd, F_RDLCK, byte)) {
            ok = true;
            return true;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ok = false;
    return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string sanitized(const std::string& key) {
    std::string out;
    for (char c : key) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-';
        out.push_back(plain ? c : '_');
    }
    return out.empty() ? std::string("default") : out;
}

bool is_key_directory(const std::string& key) { return !key.empty() && key[0] == '/'; }

std::string temp_root() {
    const char* t = env_value(Var::TmpDir);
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
    const char* runtime = env_value(Var::XdgRuntimeDir);
    if (runtime && *runtime == '/') return {runtime, runtime + name};
    const std::string dir = temp_root() + "/pelorin-" + std::to_string(::getuid());
    return {dir, dir + name, true};
}

// What the name in the directory (or the path) is now; false when nothing.
bool stat_name(int dir_fd, const std::string& name, struct stat& st) {
    return dir_fd >= 0 ? ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                       : ::lstat(name.c_str(), &st) == 0;
}

} // namespace

std::string InstanceLock::lock_path(const std::string& key) { return place_for(key).path; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::move(other.fd_);
        dir_fd_ = std::move(other.dir_fd_);
        name_ = std::move(other.name_);
    }
    return *this;
}

OtherInstances InstanceLock::acquire(const std::string& key, InstanceKind kind) {
    release();
    const Place place = place_for(key);
    UniqueFd dir_fd;
    if (place.private_temp) {
        dir_fd = private_lock_directory(place.dir);
        if (!dir_fd.valid()) return {};
    } else if (is_key_directory(key)) {
        make_private_directories(key); // a first run: none yet
    }
    const std::string name = dir_fd.valid() ? place.path.substr(place.dir.size() + 1) : place.path;
    // Close-on-exec: a help viewer started later must not inherit the lock.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        UniqueFd fd(dir_fd.valid() ? ::openat(dir_fd.get(), name.c_str(), kFlags, 0600)
                                   : ::open(name.c_str(), kFlags, 0600));
        if (!fd.valid()) return {}; // no lock to be had: behave as the only instance
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return {};
        if (const char* why = untrusted(st, false)) {
            say_not_trusted(place.path, why);
            return {};
        }
        OtherInstances others;
        bool ok = false;
        others.any = share_byte(fd.get(), kAnyByte, ok);
        if (!ok) return others;
        // The last instance removes the file under a write lock: one locked
        // after that holds a file that nobody else will find.
        struct stat now {};
        if (!stat_name(dir_fd.get(), name, now) || !same_file(st, now)) continue;
        if (kind == InstanceKind::Saver) {
            bool saver_ok = false;
            others.saver = share_byte(fd.get(), kSaverByte, saver_ok);
        }
        fd_ = std::move(fd);
        dir_fd_ = std::move(dir_fd);
        name_ = name;
        return others;
    }
    return {};
}

void InstanceLock::release() {
    if (!fd_.valid()) return;
    // Nobody else holds any byte: the file is no one's any more.
    struct stat st {
    }, now{};
    if (lock_byte(fd_.get(), F_WRLCK, 0, 0) && ::fstat(fd_.get(), &st) == 0 &&
        stat_name(dir_fd_.get(), name_, now) && same_file(st, now)) {
        if (dir_fd_.valid())
            ::unlinkat(dir_fd_.get(), name_.c_str(), 0);
        else
            ::unlink(name_.c_str());
    }
    fd_.reset();
    dir_fd_.reset();
    name_.clear();
}

} // namespace pelorin::kernel
