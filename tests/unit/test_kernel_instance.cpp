// The previous-instance rule across real processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/instance.h"
#include "tests/support/kernel_fixture.h"

namespace {

using kernel_test::WindowsDirTest;
using pelorin::kernel::InstanceKind;
using pelorin::kernel::InstanceLock;

// A child process that takes the lock, reports what it saw through a pipe
// (any other instance, a saver among them: 'y' or 'n' each), holds it until
// told to go or killed, and then exits.
class Child {
public:
    explicit Child(const std::string& key, InstanceKind kind = InstanceKind::Other) {
        if (::pipe(report_) != 0 || ::pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            InstanceLock lock;
            const auto others = lock.acquire(key, kind);
            const char seen[2] = {others.any ? 'y' : 'n', others.saver ? 'y' : 'n'};
            (void)!::write(report_[1], seen, 2);
            char go;
            (void)!::read(release_[0], &go, 1);
            _exit(0);
        }
        ::close(report_[1]);
        ::close(release_[0]);
    }
    ~Child() {
        finish();
        ::close(report_[0]);
    }
    // Waits for the child to hold the lock; true when it saw another instance.
    bool saw_other() {
        read_report();
        return seen_[0] == 'y';
    }
    // Whether a saver was among them.
    bool saw_saver() {
        read_report();
        return seen_[1] == 'y';
    }
    void kill_hard() {
        ::kill(pid_, SIGKILL);
        reap();
        ::close(release_[1]); // nobody reads it any more
        release_[1] = -1;
    }
    void finish() {
        if (release_[1] >= 0) {
            // A byte, not end of file: later children hold copies of this pipe.
            (void)!::write(release_[1], "g", 1);
            ::close(release_[1]);
            release_[1] = -1;
        }
        reap();
    }

private:
    void read_report() {
        if (seen_[0]) return;
        EXPECT_EQ(::read(report_[0], seen_, 2), 2);
    }
    void reap() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    char seen_[2] = {0, 0};
};

class InstanceRule : public WindowsDirTest {};

TEST_F(InstanceRule, EveryRunningInstanceCountsUntilTheLastQuits) {
    const std::string key = dir_.string();
    Child first(key);
    EXPECT_FALSE(first.saw_other());
    Child second(key);
    EXPECT_TRUE(second.saw_other());
    Child third(key);
    EXPECT_TRUE(third.saw_other());
    EXPECT_TRUE(std::filesystem::exists(dir_ / ".pelorin.lock"));

    first.finish(); // the others still run
    InstanceLock probe;
    EXPECT_TRUE(probe.acquire(key).any);
    probe.release();

    second.finish();
    third.finish();
    InstanceLock alone;
    EXPECT_FALSE(alone.acquire(key).any);
    Child next(key);
    EXPECT_TRUE(next.saw_other());
}

// A saver tells another saver from a dialog; a dialog counts for a saver
// that does not lock, never for one that does.
TEST_F(InstanceRule, ASaverTellsASaverFromADialog) {
    const std::string key = dir_.string();
    Child dialog(key, InstanceKind::Other);
    EXPECT_FALSE(dialog.saw_other());
    Child first_saver(key, InstanceKind::Saver);
    EXPECT_TRUE(first_saver.saw_other());
    EXPECT_FALSE(first_saver.saw_saver());
    Child second_saver(key, InstanceKind::Saver);
    EXPECT_TRUE(second_saver.saw_saver());
    Child second_dialog(key, InstanceKind::Other);
    EXPECT_TRUE(second_dialog.saw_other());

    first_saver.finish();
    second_saver.finish();
    InstanceLock saver;
    const auto others = saver.acquire(key, InstanceKind::Saver);
    EXPECT_TRUE(others.any);
    EXPECT_FALSE(others.saver) << "the savers are gone; only the dialogs run";

    struct Rule {
        bool any, saver, locks, stops;
    };
    for (const Rule r :
         {Rule{false, false, false, false}, Rule{false, false, true, false}, Rule{true, false, false, true},
          Rule{true, false, true, false}, Rule{true, true, false, true}, Rule{true, true, true, true}}) {
        EXPECT_EQ((pelorin::kernel::OtherInstances{r.any, r.saver}.stop_saver(r.locks)), r.stops)
            << "any " << r.any << " saver " << r.saver << " locks " << r.locks;
    }
}

// The last instance to go takes the file with it; one that another still
// holds stays.
TEST_F(InstanceRule, TheLastInstanceRemovesTheLockFile) {
    const std::string key = dir_.string();
    const auto file = dir_ / ".pelorin.lock";
    Child first(key, InstanceKind::Saver);
    EXPECT_FALSE(first.saw_other());
    {
        InstanceLock second;
        EXPECT_TRUE(second.acquire(key).any);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "the first still holds it";
    first.finish();
    EXPECT_TRUE(std::filesystem::exists(file)) << "a process that ends without its destructor leaves it";
    {
        InstanceLock last;
        EXPECT_FALSE(last.acquire(key).any);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    Child next(key);
    EXPECT_FALSE(next.saw_other());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(InstanceRule, ACrashedInstanceDoesNotBlockTheNext) {
    const std::string key = dir_.string();
    Child crashing(key);
    EXPECT_FALSE(crashing.saw_other());
    InstanceLock meanwhile;
    EXPECT_TRUE(meanwhile.acquire(key).any);
    meanwhile.release();
    crashing.kill_hard();
    InstanceLock after;
    EXPECT_FALSE(after.acquire(key).any);
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        had_ = old != nullptr;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST_F(InstanceRule, DisplayKeysUseTheRuntimeDirectory) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", root_.c_str());
    EXPECT_EQ(InstanceLock::lock_path(":0.0"), root_.string() + "/pelorin-_0.0.lock");
    EXPECT_EQ(InstanceLock::lock_path("host/x:1"), root_.string() + "/pelorin-host_x_1.lock");
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(":99").any);
    Child other(":99");
    EXPECT_TRUE(other.saw_other());
    Child elsewhere(":98");
    EXPECT_FALSE(elsewhere.saw_other());
}

// Without a runtime directory the locks go into a directory of the user's
// own under $TMPDIR (or /tmp), made private when missing.
TEST_F(InstanceRule, ElseDisplayKeysUseAPrivateTemporaryDirectory) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    {
        ScopedEnv tmp("TMPDIR", nullptr);
        EXPECT_EQ(InstanceLock::lock_path(":0"),
                  "/tmp/pelorin-" + std::to_string(::getuid()) + "/pelorin-_0.lock");
    }
    ScopedEnv tmp("TMPDIR", root_.c_str());
    const std::string own = root_.string() + "/pelorin-" + std::to_string(::getuid());
    EXPECT_EQ(InstanceLock::lock_path(":0"), own + "/pelorin-_0.lock");
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(":97").any);
    EXPECT_TRUE(lock.held());
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Child other(":97");
    EXPECT_TRUE(other.saw_other());

    // Made open to others, the directory is no longer trusted.
    lock.release();
    ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
    InstanceLock again;
    EXPECT_FALSE(again.acquire(":97").any);
    EXPECT_FALSE(again.held());
}

// A lock file that others can write may be held by anyone: it counts for
// nothing, and this process does not take it.
TEST_F(InstanceRule, ALockFileOthersCanWriteIsNotTrusted) {
    const std::string key = dir_.string();
    Child holder(key);
    EXPECT_FALSE(holder.saw_other());
    ASSERT_EQ(::chmod((dir_ / ".pelorin.lock").c_str(), 0666), 0);
    InstanceLock lock;
    EXPECT_FALSE(lock.acquire(key).any);
    EXPECT_FALSE(lock.held());
}

} // namespace
