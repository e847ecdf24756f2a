// Makes a directory refuse new files for the life of the guard, also for
// root: the immutable attribute where the file system has it, else the mode.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace readonly_dir {

class ReadOnlyDir {
public:
    explicit ReadOnlyDir(std::string dir) : dir_(std::move(dir)) {
        ::chmod(dir_.c_str(), 0555);
        if (CanCreate() && SetImmutable(true)) immutable_ = true;
        active_ = !CanCreate();
    }
    ~ReadOnlyDir() { Release(); }
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    // False when neither way works here; the test cannot run then.
    bool active() const { return active_; }

    void Release() {
        if (immutable_) SetImmutable(false);
        immutable_ = false;
        ::chmod(dir_.c_str(), 0700);
        active_ = false;
    }

private:
    bool CanCreate() const {
        std::string probe = dir_ + "/.probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    bool SetImmutable(bool on) const {
        int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string dir_;
    bool immutable_ = false;
    bool active_ = false;
};

} // namespace readonly_dir
