// What the keeper shows under the lock: the ball on every output, with its
// damage and paced by frame callbacks, at each output's size and scale as
// outputs come, go and change, and black for a program that died or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "tests/support/param_names.h"
#include "tests/wayland_unit/keeper_lock_fixture.h"

namespace {

using namespace pelorin::test::wl;
using namespace std::chrono_literals;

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

} // namespace
