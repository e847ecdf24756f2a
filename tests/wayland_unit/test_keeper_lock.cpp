// The real program's Wayland keeper against the test compositor: the lock
// and its end, by the password, by the compositor, by a signal; and a
// second run beside the first.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include "tests/support/param_names.h"
#include "tests/wayland_unit/keeper_lock_fixture.h"

namespace {

using namespace pelorin::test::wl;
using namespace std::chrono_literals;

// Compositors differ in when they say locked: wlroots once every output
// shows a lock surface, the protocol's first text at once.
struct WhenLocked {
    const char* name;
    LockedWhen when;
};
void PrintTo(const WhenLocked& w, std::ostream* os) { *os << w.name; }

struct KeeperLockWhenLocked : KeeperLock, ::testing::WithParamInterface<WhenLocked> {};

TEST_P(KeeperLockWhenLocked, LocksWithASurfaceOfItsSizeOnEachOutputAckedBeforeItsFirstCommit) {
    ServerOptions options = two_outputs();
    options.locked_when = GetParam().when;
    start_locked(options);
    // Locked at once says nothing of the surfaces: wait for both drawn.
    ASSERT_TRUE(server->wait_for(
        [](const Record& r) {
            return r.first("first commit output=0") >= 0 && r.first("first commit output=1") >= 0;
        },
        10s))
        << trace();
    const Record r = server->record();
    EXPECT_EQ(r.count("lock"), 1) << trace();
    for (int o : {0, 1}) {
        const std::string on = "output=" + std::to_string(o);
        EXPECT_EQ(r.count("get_lock_surface " + on), 1) << trace();
        ASSERT_GE(r.first("ack_configure " + on), 0) << trace();
        EXPECT_LT(r.first("ack_configure " + on), r.first("first commit " + on));
        EXPECT_TRUE(r.outputs[o].has_lock_surface);
    }
    EXPECT_EQ(r.outputs[1].shown.width, 800);
    EXPECT_EQ(r.outputs[1].shown.height, 600);
    EXPECT_TRUE(saver->running());
    expect_no_violation();
}

INSTANTIATE_TEST_SUITE_P(ByTheCompositor, KeeperLockWhenLocked,
                         ::testing::Values(WhenLocked{"locked once every output is drawn",
                                                      LockedWhen::EveryOutputDrawn},
                                           WhenLocked{"locked at once", LockedWhen::AtOnce}),
                         pelorin::test::NameFromPrint{});

// swayidle's example runs the saver on a timeout and again before sleep:
// the second run finds the first and leaves its lock alone.
TEST_F(KeeperLock, ASecondRunLeavesTheFirstHoldingTheLock) {
    start_locked();
    SaverRun second(*server);
    const auto status = second.wait_exit(10s);
    ASSERT_TRUE(status) << "the second run did not end\n" << second.stderr_text() << trace();
    EXPECT_EQ(*status, 0) << second.stderr_text();
    const Record r = server->record();
    EXPECT_LE(r.count("lock"), 2) << trace();
    EXPECT_TRUE(r.lock.session_locked);
    EXPECT_EQ(r.count("unlock_and_destroy"), 0);
    ASSERT_TRUE(saver->running()) << trace();
    type_password("abc", true);
    const auto first = saver->wait_exit(10s);
    ASSERT_TRUE(first) << trace();
    EXPECT_EQ(*first, 0);
    expect_no_violation();
}

// The compositor ends the lock: refused at once, or ended once it held.
struct Finish {
    const char* name;
    bool refuse;
};
void PrintTo(const Finish& f, std::ostream* os) { *os << f.name; }

struct KeeperLockFinished : KeeperLock, ::testing::WithParamInterface<Finish> {};

TEST_P(KeeperLockFinished, EndsTheKeeperWithStatus1AndNoRequestOnTheLockAfter) {
    ServerOptions options = two_outputs();
    options.refuse_locks = GetParam().refuse;
    if (GetParam().refuse) {
        start(options);
    } else {
        start_locked(options);
        server->finish_lock();
    }
    const auto status = saver->wait_exit(10s);
    ASSERT_TRUE(status) << trace();
    EXPECT_EQ(*status, 1) << trace();
    const Record r = server->record();
    EXPECT_TRUE(r.lock.finished_sent);
    EXPECT_EQ(r.count("lock"), 1) << "a lock asked for again\n" << trace();
    // The protocol asks for destroy or unlock_and_destroy in answer; either
    // only after finished.
    const int unlock = r.first("unlock_and_destroy");
    EXPECT_TRUE(unlock < 0 || unlock > r.first("-> finished")) << trace();
    expect_no_violation();
}

INSTANTIATE_TEST_SUITE_P(ByTheCompositor, KeeperLockFinished,
                         ::testing::Values(Finish{"refused at once", true},
                                           Finish{"ended while held", false}),
                         pelorin::test::NameFromPrint{});

TEST_F(KeeperLock, WithNoProtocolToLockWithItSaysWhichIsMissingAndEndsWithStatus1) {
    ServerOptions options = two_outputs();
    options.offer_session_lock = false;
    start(options);
    const auto status = saver->wait_exit(10s);
    ASSERT_TRUE(status) << trace();
    EXPECT_EQ(*status, 1);
    const std::string err = saver->stderr_text();
    bool named = false;
    for (const char* p :
         {"ext_session_lock_manager_v1", "zwlr_input_inhibit_manager_v1", "zwlr_layer_shell_v1"})
        named = named || err.find(p) != std::string::npos;
    EXPECT_TRUE(named) << err;
    EXPECT_FALSE(server->record().lock.session_locked);
}

// Another process of the same user signals the keeper: whether it obeys or
// not, the session is never unlocked.
struct KeeperSignal {
    const char* name;
    int number;
};
void PrintTo(const KeeperSignal& s, std::ostream* os) { *os << s.name; }

struct KeeperLockSignal : KeeperLock, ::testing::WithParamInterface<KeeperSignal> {};

TEST_P(KeeperLockSignal, NeverUnlocksTheSession) {
    start_locked();
    kill(saver->pid(), GetParam().number);
    if (saver->wait_exit(3s)) server->wait_for([](const Record& r) { return r.clients == 0; }, 2s);
    const Record r = server->record();
    EXPECT_TRUE(r.lock.session_locked) << trace();
    EXPECT_EQ(r.count("unlock_and_destroy"), 0) << trace();
    if (r.clients == 0) {
        EXPECT_TRUE(r.lock.client_gone_while_locked) << trace();
    }
    expect_no_violation();
}

INSTANTIATE_TEST_SUITE_P(Signals, KeeperLockSignal,
                         ::testing::Values(KeeperSignal{"SIGTERM", SIGTERM}, KeeperSignal{"SIGINT", SIGINT},
                                           KeeperSignal{"SIGHUP", SIGHUP}, KeeperSignal{"SIGKILL", SIGKILL}),
                         pelorin::test::NameFromPrint{});

} // namespace
