/*
 * Starts a program on one end of a socket pair, collects it without blocking, spaces out its
 * restarts and puts its wait status into words and an exit status. start prepares the strings and
 * arrays before the fork, so the child has little to do before its exec. pid_ and link_ are set
 * together by a start that succeeds and cleared together by reap, after which signal does nothing.
 */
#include "platform/keeper_shared/child.h"

#include "platform/core/link_protocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelorin::keeper {

namespace {

constexpr auto kLongestWait = std::chrono::seconds(30);

// The test for '=' keeps a longer name that merely begins with name from matching. It stays inside
// the string, as the first n characters were equal.
bool named(const char* entry, const char* name) {
    const size_t n = std::strlen(name);
    return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

} // namespace

Child::~Child() { close_link(); }

void Child::close_link() { link_.reset(); }

// Between fork and exec a signal must not run the keeper's handlers in the
// child: they would write to the keeper's signal pipe, a SIGCHLD or a
// SIGTERM the keeper never had. The child puts back the default for every
// caught signal (an ignored one, SIGPIPE, stays ignored) and the mask.
void Child::exec_in_child(const char* program, char* const* args, char* const* env, int link_end,
                          const sigset_t& mask) {
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN || old.sa_handler == SIG_DFL)
            continue;
        ::signal(s, SIG_DFL);
    }
    // Comes after the loop, for a signal sent to the child since the fork is delivered here and
    // must find no handler of the keeper.
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // Only the child's end of the link crosses the exec.
    fcntl(link_end, F_SETFD, 0);
    execve(program, args, env);
    std::fprintf(stderr, "pelorin.scr: cannot start %s: %s\n", program, std::strerror(errno));
    // _exit and not exit: the keeper's exit handlers and its unwritten stdio buffers were copied
    // by the fork and must not run or be written twice. A shell also gives 127 for a command it
    // cannot find.
    _exit(127);
}

bool Child::start(const std::string& program, const std::vector<std::string>& argv, std::string& why) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        why = std::string("no socket for the link: ") + std::strerror(errno);
        return false;
    }
    UniqueFd ours(sv[0]), theirs(sv[1]);
    // The number holds in the child too, since fork keeps descriptor numbers. env takes a pointer
    // into this string, so it must live until the exec.
    const std::string variable = std::string(link::kVariable) + "=" + link::variable_text(theirs.get());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        // An inherited link variable goes too: getenv returns the first match, which would be the
        // old one and not the entry added below.
        const bool dropped = named(*e, "XSS_SLEEP_LOCK_FD") || named(*e, "DISPLAY") ||
                             named(*e, "WAYLAND_DISPLAY") || named(*e, link::kVariable);
        if (!dropped) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    sigset_t all, before;
    sigfillset(&all);
    // Blocked before the fork, so there is no gap in which the child could run a handler. What
    // arrives for the keeper meanwhile stays pending until it restores its mask.
    sigprocmask(SIG_BLOCK, &all, &before);
    const pid_t pid = fork();
    if (pid == 0) exec_in_child(program.c_str(), args.data(), env.data(), theirs.get(), before);
    // Saved at once, as the calls before the message may change errno.
    const int fork_errno = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // While the keeper held a copy of the child's end, the link would not read as closed when the
    // child goes.
    theirs.reset();
    if (pid < 0) {
        why = std::string("cannot start the saver: ") + std::strerror(fork_errno);
        return false;
    }
    pid_ = pid;
    link_ = std::move(ours);
    started_ = std::chrono::steady_clock::now();
    return true;
}

bool Child::reap(int& wait_status) {
    // waitpid with -1 would collect whichever child ended first, and the slot it belongs to would
    // miss its end.
    if (pid_ <= 0) return false;
    const pid_t got = waitpid(pid_, &wait_status, WNOHANG);
    // 0 means that it still runs, -1 an error; both leave the child as it was.
    if (got != pid_) return false;
    ended_ = std::chrono::steady_clock::now();
    // Once collected, the number may be given to another process, so signal must not use it again.
    pid_ = -1;
    close_link();
    return true;
}

void Child::signal(int signal) {
    // kill with -1 would reach every process the keeper may signal.
    if (pid_ > 0) kill(pid_, signal);
}

// Quick deaths in a row wait 1, 2, 4, 8 and 16 s, then 30 s, where 1 << 5 = 32 is cut to the
// limit. A run of more than 30 s brings the next wait back to 1 s.
std::chrono::seconds Backoff::after_death(std::chrono::steady_clock::duration ran_for) {
    if (ran_for > kLongestWait) quick_deaths_ = 0;
    const int doublings = std::min(quick_deaths_++, 5);
    return std::min(std::chrono::seconds(1 << doublings),
                    std::chrono::duration_cast<std::chrono::seconds>(kLongestWait));
}

std::string describe_end(int wait_status) {
    char text[64];
    if (WIFSIGNALED(wait_status)) {
        const int s = WTERMSIG(wait_status);
        // Gives "SEGV" for 11, and null for a number without a name.
        const char* name = sigabbrev_np(s);
        if (name)
            std::snprintf(text, sizeof text, "was killed by SIG%s", name);
        else
            std::snprintf(text, sizeof text, "was killed by signal %d", s);
    } else {
        std::snprintf(text, sizeof text, "ended with status %d", WEXITSTATUS(wait_status));
    }
    return text;
}

int status_of_end(int wait_status) {
    // A child killed by SIGSEGV (11) gives 139.
    return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
}

} // namespace pelorin::keeper
