// The real program's Wayland keeper against the test compositor: the lock,
// a lock surface on every output, the password, the compositor's own end of
// the lock, outputs that come and go, and a keeper or program that dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <thread>

#include <linux/input-event-codes.h>

#include "tests/support/param_names.h"
#include "tests/wayland_unit/saver_run.h"
#include "tests/wayland_unit/server/lock_server.h"

namespace {

using namespace pelorin::test::wl;
using namespace std::chrono_literals;

ServerOptions two_outputs() {
    ServerOptions o;
    o.outputs = {{640, 480, 1}, {800, 600, 1}};
    return o;
}

bool locked(const Record& r) { return r.lock.locked_sent && r.lock.session_locked; }

// Every output that is there shows something other than black.
bool drawn(const Record& r) {
    for (const auto& o : r.outputs)
        if (!o.removed && o.shown.coloured_pixels() == 0) return false;
    return true;
}

// The prompt's white face covers a good part of an output; over the black
// background only the ball's highlight is white otherwise.
bool prompt_shown(const Record& r) {
    for (const auto& o : r.outputs) {
        const auto white = std::count_if(o.shown.pixels.begin(), o.shown.pixels.end(),
                                         [](uint32_t p) { return (p & 0xffffff) == 0xffffff; });
        if (white > 20000) return true;
    }
    return false;
}

struct KeeperLock : ::testing::Test {
    std::unique_ptr<LockServer> server;
    std::unique_ptr<SaverRun> saver;

    void start(ServerOptions options = two_outputs()) {
        server = std::make_unique<LockServer>(std::move(options));
        ASSERT_EQ(server->error(), "");
        saver = std::make_unique<SaverRun>(*server);
        ASSERT_TRUE(saver->started());
    }
    void start_locked(ServerOptions options = two_outputs()) {
        ASSERT_NO_FATAL_FAILURE(start(std::move(options)));
        // A keeper that ends fails the test at once, not at the timeout.
        SaverRun& run = *saver;
        server->wait_for([&](const Record& r) { return locked(r) || !run.running(); }, 15s);
        ASSERT_TRUE(locked(server->record())) << trace();
        // The ball shows once the programs run: input before is nobody's.
        ASSERT_TRUE(server->wait_for(drawn, 10s)) << trace();
    }
    std::string trace() const {
        return server->record().joined_log() + "--- standard error:\n" + saver->stderr_text();
    }
    // A key to bring the prompt up, then text and Return; the test marks the
    // unlock allowed just before the last key of the right password.
    void type_password(std::string_view text, bool right) {
        server->type("x");
        server->wait_for(prompt_shown, 10s);
        server->type(text);
        if (right) server->allow_unlock();
        server->type("\n");
    }
    void expect_no_violation() const {
        const Record r = server->record();
        EXPECT_TRUE(r.violations.empty()) << trace();
    }
};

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

TEST_F(KeeperLock, TheBallIsDrawnOnEveryOutputAndMoves) {
    start_locked();
    const Record before = server->record();
    std::this_thread::sleep_for(500ms);
    const Record after = server->record();
    for (size_t o = 0; o < after.outputs.size(); ++o)
        EXPECT_NE(before.outputs[o].shown.pixels, after.outputs[o].shown.pixels)
            << "output " << o << " stands still";
}

// The ball's moves are small: a commit names what changed, not the output.
TEST_F(KeeperLock, EachCommitNamesItsDamageMostOfThemASmallPart) {
    start_locked();
    ASSERT_TRUE(server->wait_for([](const Record& r) { return r.outputs[0].lock_commits > 20; }, 10s))
        << trace();
    for (const auto& o : server->record().outputs) {
        EXPECT_EQ(o.undamaged_commits, 0);
        EXPECT_GT(o.partial_commits, o.lock_commits / 2) << o.lock_commits << " commits";
    }
}

// An output refreshed four times a second gets at most as many commits,
// whatever the program draws; and it still gets them.
TEST_F(KeeperLock, CommitsFollowTheFrameCallbacks) {
    ServerOptions options = two_outputs();
    options.frame_interval = 250ms;
    start_locked(options);
    const int before = server->record().outputs[0].lock_commits;
    std::this_thread::sleep_for(2s);
    const int commits = server->record().outputs[0].lock_commits - before;
    EXPECT_LE(commits, 2000 / 250 + 2);
    EXPECT_GE(commits, 4) << "the frame callbacks were not followed by a commit";
}

TEST_F(KeeperLock, ThePointerIsHiddenOverTheSaver) {
    start_locked();
    server->move_pointer(0, 100, 100);
    EXPECT_TRUE(server->wait_for([](const Record& r) { return r.cursor_hidden; }, 3s)) << trace();
}

TEST_F(KeeperLock, AWrongPasswordKeepsTheSessionLocked) {
    start_locked();
    type_password("abd", false);
    std::this_thread::sleep_for(2s);
    const Record r = server->record();
    EXPECT_TRUE(r.lock.session_locked);
    EXPECT_EQ(r.count("unlock_and_destroy"), 0);
    EXPECT_TRUE(saver->running()) << trace();
    expect_no_violation();
}

// The compositor's keymap is the one the keys are read with.
struct Layout {
    const char* name;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

struct KeeperLockLayout : KeeperLock, ::testing::WithParamInterface<Layout> {};

TEST_P(KeeperLockLayout, TheRightPasswordUnlocksAndTheKeeperEndsWithStatus0) {
    ServerOptions options = two_outputs();
    options.keyboard_layout = GetParam().name;
    start_locked(options);
    type_password("abc", true);
    const auto status = saver->wait_exit(10s);
    ASSERT_TRUE(status) << trace();
    EXPECT_EQ(*status, 0) << trace();
    const Record r = server->record();
    EXPECT_TRUE(r.lock.unlocked_by_client) << trace();
    EXPECT_FALSE(r.lock.session_locked);
    EXPECT_LT(r.first("unlock_and_destroy"), r.first("client gone")) << "the unlock reached the compositor";
    expect_no_violation();
}

INSTANTIATE_TEST_SUITE_P(Keymaps, KeeperLockLayout, ::testing::Values(Layout{"us"}, Layout{"jp"}),
                         pelorin::test::NameFromPrint{});

TEST_F(KeeperLock, PointerMotionBringsThePrompt) {
    start_locked();
    // Moved as a hand moves it: the saver takes its reference where the
    // pointer is when it reads the first move, so moves sent at once may
    // all be behind it.
    for (int step = 0; step <= 10; ++step) {
        server->move_pointer(0, 10 + 30 * step, 10 + 20 * step);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(server->wait_for(prompt_shown, 10s)) << trace();
    EXPECT_TRUE(server->record().lock.session_locked);
}

// The compositor sends a key once; the keeper repeats it at the rate the
// compositor gives (25 a second after 600 ms): a held Backspace clears
// what was typed, and the right password typed after it unlocks.
TEST_F(KeeperLock, AHeldKeyRepeatsAtTheCompositorsRate) {
    start_locked();
    server->type("x");
    server->wait_for(prompt_shown, 10s);
    server->type("xyz");
    server->key(KEY_BACKSPACE, true);
    std::this_thread::sleep_for(1500ms);
    server->key(KEY_BACKSPACE, false);
    server->type("abc");
    server->allow_unlock();
    server->type("\n");
    const auto status = saver->wait_exit(10s);
    ASSERT_TRUE(status) << "the field still held what was typed before\n" << trace();
    EXPECT_EQ(*status, 0);
    expect_no_violation();
}

// Over the prompt the pointer shows again, in the program's shape.
TEST_F(KeeperLock, ThePointerShowsOverThePrompt) {
    start_locked();
    server->move_pointer(0, 100, 100);
    ASSERT_TRUE(server->wait_for([](const Record& r) { return r.cursor_hidden; }, 5s)) << trace();
    server->type("x");
    ASSERT_TRUE(server->wait_for(prompt_shown, 10s)) << trace();
    server->move_pointer(0, 320, 240);
    EXPECT_TRUE(server->wait_for([](const Record& r) { return !r.cursor_hidden; }, 5s)) << trace();
}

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

// Configured in logical pixels, drawn in device pixels: the program's scale
// is the output's.
TEST_F(KeeperLock, AnOutputAtScale2IsDrawnAtItsDevicePixels) {
    ServerOptions options;
    options.outputs = {{1280, 960, 2}};
    start_locked(options);
    const Record r = server->record();
    const int configure = r.first("-> configure output=0");
    ASSERT_GE(configure, 0);
    EXPECT_TRUE(r.log[configure].ends_with(" 640x480")) << r.log[configure];
    EXPECT_GE(r.first("first commit output=0 1280x960 scale 2"), 0) << trace();
    expect_no_violation();
}

// Nothing is drawn on an output before its surface is configured.
TEST_F(KeeperLock, AFirstConfigureThatComesLateIsWaitedFor) {
    ServerOptions options = two_outputs();
    options.first_configure_delay = 700ms;
    start_locked(options);
    const Record r = server->record();
    for (int o : {0, 1}) {
        const std::string on = "output=" + std::to_string(o);
        EXPECT_LT(r.first("-> configure " + on), r.first("first commit " + on)) << trace();
    }
    expect_no_violation();
}

TEST_F(KeeperLock, AnOutputResizedWhileLockedIsDrawnAtItsNewSize) {
    start_locked();
    server->resize_output(1, 1024, 768);
    EXPECT_TRUE(server->wait_for([](const Record& r) { return r.outputs[1].shown.width == 1024; }, 10s))
        << trace();
    EXPECT_TRUE(server->wait_for(drawn, 10s)) << trace();
    EXPECT_TRUE(saver->running()) << trace();
    EXPECT_TRUE(server->record().lock.session_locked);
    expect_no_violation();
}

TEST_F(KeeperLock, AnOutputRemovedWhileLockedLeavesTheOtherDrawnAndTheSessionLocked) {
    start_locked();
    server->remove_output(1);
    ASSERT_TRUE(
        server->wait_for([](const Record& r) { return r.count("lock_surface.destroy output=1") > 0; }, 5s))
        << "the removed output's lock surface stays\n"
        << trace();
    const int commits = server->record().outputs[0].lock_commits;
    EXPECT_TRUE(
        server->wait_for([&](const Record& r) { return r.outputs[0].lock_commits > commits + 5; }, 5s))
        << "the other output stopped\n"
        << trace();
    EXPECT_TRUE(saver->running()) << trace();
    EXPECT_TRUE(server->record().lock.session_locked);
    expect_no_violation();
}

TEST_F(KeeperLock, AnOutputAddedWhileLockedGetsALockSurfaceDrawnAfterItsAck) {
    start_locked();
    const int added = server->add_output({1024, 768, 1});
    const std::string on = "output=" + std::to_string(added);
    ASSERT_TRUE(server->wait_for([&](const Record& r) { return r.first("first commit " + on) >= 0; }, 10s))
        << trace();
    const Record r = server->record();
    EXPECT_EQ(r.count("get_lock_surface " + on), 1);
    EXPECT_LT(r.first("ack_configure " + on), r.first("first commit " + on));
    EXPECT_EQ(r.outputs[added].shown.width, 1024);
    EXPECT_TRUE(server->wait_for(drawn, 10s)) << trace();
    expect_no_violation();
}

TEST_F(KeeperLock, AProgramKilledIsStartedAgainAndTheLockHolds) {
    start_locked();
    const auto programs = saver->children();
    ASSERT_FALSE(programs.empty()) << "no program under the keeper";
    for (pid_t p : programs) kill(p, SIGKILL);
    // The back-off's first wait is a second; the new programs draw again.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(saver->running()) << trace();
    const auto commits_after_kill = server->record().outputs[0].lock_commits;
    EXPECT_TRUE(server->wait_for(
        [&](const Record& r) { return r.outputs[0].lock_commits > commits_after_kill + 5 && drawn(r); }, 10s))
        << trace();
    EXPECT_TRUE(server->record().lock.session_locked);
    const auto restarted = saver->children();
    EXPECT_FALSE(restarted.empty());
    for (pid_t p : restarted)
        EXPECT_EQ(std::count(programs.begin(), programs.end(), p), 0) << "not restarted";
    type_password("abc", true);
    const auto status = saver->wait_exit(10s);
    ASSERT_TRUE(status) << trace();
    EXPECT_EQ(*status, 0);
    expect_no_violation();
}

// A program stopped (SIGSTOP) answers no ping: its output turns black at
// once a few seconds on, and a new program takes its place.
TEST_F(KeeperLock, AProgramThatStopsAnsweringIsCoveredBlackAndStartedAgain) {
    start_locked();
    const auto programs = saver->children();
    ASSERT_FALSE(programs.empty()) << "no program under the keeper";
    for (pid_t p : programs) kill(p, SIGSTOP);
    const auto black = [](const Record& r) {
        for (const auto& o : r.outputs)
            if (o.shown.coloured_pixels() != 0) return false;
        return true;
    };
    EXPECT_TRUE(server->wait_for(black, 10s)) << trace();
    EXPECT_TRUE(server->wait_for(drawn, 15s)) << "no new program drew\n" << trace();
    const auto restarted = saver->children();
    for (pid_t p : restarted)
        EXPECT_EQ(std::count(programs.begin(), programs.end(), p), 0) << "not restarted";
    EXPECT_TRUE(server->record().lock.session_locked);
    expect_no_violation();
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
