// The keeper's input under the lock: the password through the compositor's
// keymap with its repeat, the pointer's motion and its shape.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include <linux/input-event-codes.h>

#include "tests/support/param_names.h"
#include "tests/wayland_unit/keeper_lock_fixture.h"

namespace {

using namespace pelorin::test::wl;
using namespace std::chrono_literals;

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
    // The server's thread hears the keeper's end a moment after its exit.
    EXPECT_TRUE(server->wait_for([](const Record& r) { return r.first("client gone") >= 0; }, 5s));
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

} // namespace
