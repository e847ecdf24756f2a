/*
 * Each run gets its own temporary directory, and the setters only collect a script, an environment
 * and a memory limit. start() turns these into files and a spawned child, and wait() polls that
 * child and reads back its output. They are linked by pid_, which is positive only while a child
 * is still to be collected. Settings must be made before start(), which passes them on once.
 */
#include "harness.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pelorin::testing {

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

ProgramRun::ProgramRun() {
    std::string tmpl = (fs::temp_directory_path() / "pelorin-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with a terminating
    // zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    char* d = mkdtemp(buf.data());
    windir_ = d ? d : "";
    env_["PELORIN_VIDEO"] = "headless";
    env_["PELORIN_WINDIR"] = windir_;
    env_["PELORIN_TIME"] = "1700000000";
}

ProgramRun::~ProgramRun() {
    // A child that was started but never waited for is killed and reaped before its directory
    // goes.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    // Entries can't be removed from a directory without write permission, which a test may have
    // taken away.
    fs::permissions(windir_, fs::perms::owner_all, ec);
    fs::remove_all(windir_, ec);
}

void ProgramRun::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::string ProgramRun::read_file(const std::string& name) const { return slurp(path(name)); }

bool ProgramRun::file_exists(const std::string& name) const { return fs::exists(path(name)); }

void ProgramRun::start(const std::vector<std::string>& args) {
    // The script lies beside the directory: /tmp/pelorin-test-ab12cd gets
    // /tmp/pelorin-test-ab12cd.script, so the harness adds no file inside it.
    std::string script_path = windir_ + "/../" + fs::path(windir_).filename().string() + ".script";
    std::ofstream(script_path) << script_;
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string k = kv.substr(0, kv.find('='));
        // The caller's display and PELORIN_ settings are dropped, so the result doesn't depend on
        // the shell running the tests.
        if (k == "DISPLAY" || k == "WAYLAND_DISPLAY" || k.rfind("PELORIN_", 0) == 0) continue;
        envs.push_back(kv);
    }
    auto env = env_;
    if (!demo_) env["PELORIN_SCRIPT"] = script_path;
    // A variable set to an empty value is left out of the child's environment altogether.
    for (auto& [k, v] : env)
        if (!v.empty()) envs.push_back(k + "=" + v);
    std::vector<std::string> argv_s{PELORIN_SCR};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These pointers refer into argv_s and envs, which must not change until the spawn is done.
    std::vector<char*> argv, envp;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string out = windir_ + ".out", err = windir_ + ".err";
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pid = -1;
    // The child inherits the limit; the test's own soft limit is put back.
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    if (memory_limit_kb_ > 0) {
        rlimit limited = saved;
        // Only the soft limit is lowered, because an unprivileged process could not raise a
        // lowered hard limit again.
        limited.rlim_cur = static_cast<rlim_t>(memory_limit_kb_) * 1024;
        setrlimit(RLIMIT_AS, &limited);
    }
    if (posix_spawn(&pid, PELORIN_SCR, &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    if (memory_limit_kb_ > 0) setrlimit(RLIMIT_AS, &saved);
    posix_spawn_file_actions_destroy(&fa);
    pid_ = pid;
}

RunResult ProgramRun::wait(int timeout_s) {
    RunResult r;
    if (pid_ <= 0) return r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid_, &status, WNOHANG);
        if (w == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            // This marks a timeout, so exit_code keeps its initial -1, just as after death by a
            // signal.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the number may be reused by another process, so the destructor must not signal
    // it.
    pid_ = -1;
    if (status != -1 && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = slurp(windir_ + ".out");
    r.err = slurp(windir_ + ".err");
    std::error_code ec;
    fs::remove(windir_ + ".out", ec);
    fs::remove(windir_ + ".err", ec);
    fs::remove(windir_ + "/../" + fs::path(windir_).filename().string() + ".script", ec);
    return r;
}

RunResult ProgramRun::run(const std::vector<std::string>& args, int timeout_s) {
    start(args);
    return wait(timeout_s);
}

std::string control_ini(const std::string& section, const std::vector<std::string>& lines) {
    // Section "A" with the line "x=1" gives "[A]\r\nx=1\r\n"; no lines give the header alone.
    std::string s = "[" + section + "]\r\n";
    for (auto& l : lines) s += l + "\r\n";
    return s;
}

std::string shots_dir() {
    fs::create_directories(PELORIN_SHOTS_DIR);
    return PELORIN_SHOTS_DIR;
}

} // namespace pelorin::testing
