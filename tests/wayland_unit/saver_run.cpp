// Spawns the program with a clean environment that names the test
// compositor and nothing else of the machine's display.
#include "tests/wayland_unit/saver_run.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/wayland_unit/server/lock_server.h"

// Launches the saver as a child process on the test's compositor and lets a test follow it to its
// end. The constructor makes a temporary directory, writes a control.ini into it, builds the
// environment and spawns the child; when the directory or the spawn fails, pid_ is -1 and the
// other methods take that as no process. wait_exit reaps the child and keeps the result in
// status_, which later calls and the destructor look at so that the same pid is not waited for
// twice.
extern char** environ;

namespace pelorin::test::wl {

namespace fs = std::filesystem;

namespace {

// Protected, a black background, with the password "abc" in its encoded
// form under the Shift_JIS section and key names.
const char kControlIni[] = "[ScreenSaver.Pelorin]\r\nEraseFlag=0\r\nBoundFlag=1002\r\nPaletteMode=0\r\n"
                           "PWProtected=1\r\n\r\n"
                           "[\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\r\n"
                           "\x83p\x83X\x83\x8f\x81[\x83h=\xd7\x42\xd7\r\n";

// The inherited display variables are dropped before the new ones are appended, since a lookup
// takes the first match and a leftover value would win.
std::vector<std::string> environment(const LockServer& server, const std::string& windir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string k = kv.substr(0, kv.find('='));
        // rfind with position 0 can match only at the start, so it is a prefix test.
        if (k == "DISPLAY" || k == "WAYLAND_DISPLAY" || k == "XDG_RUNTIME_DIR" || k.rfind("PELORIN_", 0) == 0)
            continue;
        env.push_back(kv);
    }
    env.push_back("WAYLAND_DISPLAY=" + server.socket_name());
    env.push_back("XDG_RUNTIME_DIR=" + server.runtime_dir());
    env.push_back("PELORIN_VIDEO=wayland");
    env.push_back("PELORIN_WINDIR=" + windir);
    return env;
}

// An exit code of 3 gives 3, and death by SIGKILL (9) gives 137.
int status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

} // namespace

SaverRun::SaverRun(const LockServer& server) {
    char dir[] = "/tmp/pelorin-wl-saver-XXXXXX";
    // mkdtemp fills in the Xs in place, hence the writable array. dir_ stays empty on failure,
    // which tells the destructor there is nothing to delete.
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    const std::string windir = dir_ + "/windows";
    fs::create_directory(windir);
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(windir + "/control.ini", std::ios::binary) << kControlIni;

    std::vector<std::string> env = environment(server, windir);
    std::vector<char*> envp;
    // These pointers lead into env's strings, so env must stay unchanged until the spawn is done.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PELORIN_SCR, arg = "/s";
    char* argv[] = {program.data(), arg.data(), nullptr};

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, (dir_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (dir_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group numbered like its own pid; the
    // destructor's kill of -pid_ depends on it.
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, PELORIN_SCR, &files, &attr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
}

SaverRun::~SaverRun() {
    if (pid_ > 0) {
        // The group is this run's alone: the keeper and the programs it
        // started, which outlive a keeper that was killed.
        kill(-pid_, SIGKILL);
        if (!status_) waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

std::optional<int> SaverRun::wait_exit(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        // The child is polled before the clock is read, so a timeout of 0 still gets one look,
        // which is what running() uses.
        if (waitpid(pid_, &st, WNOHANG) == pid_) return status_ = status_of(st);
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Not const, as the poll may reap the child and store its status.
bool SaverRun::running() { return pid_ > 0 && !wait_exit(std::chrono::milliseconds(0)); }

std::vector<pid_t> SaverRun::children() const {
    std::vector<pid_t> found;
    if (pid_ <= 0) return found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and the read; it is then passed over.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Two characters on from the ')' comes the state: "41 (a b) S 7" leaves "S 7", so ppid is
        // 7.
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        // A zombie has ended and only awaits its parent, so it is not counted.
        if (ppid == pid_ && state != 'Z') found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

std::string SaverRun::stderr_text() const {
    std::ifstream in(dir_ + "/err", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace pelorin::test::wl
