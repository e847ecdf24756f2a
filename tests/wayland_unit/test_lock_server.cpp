// The test compositor against a client that keeps the session-lock rules
// and against one that breaks each of them: what it records is what the
// keeper's tests rely on, so each rule it checks must catch its fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "tests/support/param_names.h"
#include "tests/wayland_unit/lock_client.h"
#include "tests/wayland_unit/server/lock_server.h"

namespace {

using namespace pelorin::test::wl;
using namespace std::chrono_literals;

// The top byte is left zero, so checks on shown pixels mask with 0xffffff and compare colour
// alone.
constexpr uint32_t kBlue = 0x000000ff;

// GoogleTest builds this fixture anew for each test, so each starts with its own compositor and an
// empty record, and a violation in one test can't count in another.
struct LockServerTest : ::testing::Test {
    LockServer server;
    // A fatal failure in SetUp keeps the test body from running, so no client goes to a server
    // that reported an error.
    void SetUp() override { ASSERT_EQ(server.error(), ""); }

    // Lock, a surface on each output, each acked and drawn.
    static void lock_and_draw(LockClient& c) {
        // Surfaces are asked for in output order, so index i means the same output and lock
        // surface in both loops. The sync between the loops brings the configures that the acks
        // answer; the last one lets the server handle the commits before a caller reads its
        // record. It is static so that the captureless steps in kFaults can call it without a
        // fixture.
        c.lock();
        for (int i = 0; i < static_cast<int>(c.outputs().size()); ++i) c.lock_surface(i);
        c.sync();
        for (int i = 0; i < static_cast<int>(c.outputs().size()); ++i) {
            c.ack(i);
            c.draw(i, kBlue);
        }
        c.sync();
    }
};

TEST_F(LockServerTest, AClientThatKeepsTheRulesLocksEveryOutputAndUnlocksAfterThePassword) {
    LockClient c(server.socket_path());
    ASSERT_TRUE(c.connected());
    ASSERT_EQ(c.outputs().size(), 2u);
    EXPECT_EQ(c.outputs()[0].width, 640);
    c.lock();
    c.lock_surface(0);
    c.lock_surface(1);
    c.sync();
    EXPECT_EQ(c.surface(1).width, 640);
    EXPECT_EQ(c.surface(1).height, 480);
    c.ack(0);
    c.draw(0, kBlue);
    c.sync();
    EXPECT_FALSE(c.locked()) << "locked before the second output has a buffer";
    c.ack(1);
    c.draw(1, kBlue);
    c.sync();
    EXPECT_TRUE(c.locked());
    // This is a copy taken now. It doesn't follow the server, so it is taken again after the
    // unlock.
    Record r = server.record();
    EXPECT_TRUE(r.lock.session_locked);
    EXPECT_LT(r.first("ack_configure output=1"), r.first("first commit output=1"));
    EXPECT_LT(r.first("first commit output=1"), r.first("-> locked"));
    // Gives the position of the first request with this ending, or the size of the list when there
    // is none: in a list of 20, a missing request gives 20. A missing right-hand request could
    // therefore pass the order checks, which is why .attach is also checked to lie below the size.
    const auto at = [&](std::string_view suffix) {
        const auto it = std::find_if(r.requests.begin(), r.requests.end(),
                                     [&](const std::string& q) { return q.ends_with(suffix); });
        return it - r.requests.begin();
    };
    EXPECT_LT(at(".lock"), at(".get_lock_surface"));
    EXPECT_LT(at(".ack_configure"), at(".attach"));
    EXPECT_LT(at(".attach"), static_cast<long>(r.requests.size()));
    // Fatal, because the next line counts on rows of 640 pixels: 640 * 479 + 639 = 307199 is the
    // last of 640 * 480 = 307200, the bottom right corner.
    ASSERT_EQ(r.outputs[1].shown.width, 640);
    EXPECT_EQ(r.outputs[1].shown.pixels[640 * 479 + 639] & 0xffffff, kBlue);

    // Must come before the unlock: without it the server records an unlock before the right
    // password.
    server.allow_unlock();
    c.unlock();
    c.draw(0, kBlue); // a lock surface not yet destroyed breaks no rule
    c.sync();
    r = server.record();
    EXPECT_FALSE(r.lock.session_locked);
    EXPECT_TRUE(r.lock.unlocked_by_client);
    EXPECT_TRUE(r.violations.empty()) << r.joined_log();
}

// One broken rule: the steps that break it after a good start, and what the
// compositor records.
struct Fault {
    const char* name;
    std::function<void(LockClient&, LockServer&)> steps;
    // Looked for as a part of the one recorded violation, so a change to the server's wording must
    // be made here too.
    const char* violation;
    // False where the server only records the fault and the client must get no protocol error.
    bool protocol_error;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of Fault.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// Each row must break exactly one rule, as the test refuses a second violation. The steps may end
// on the faulty request, since the test syncs after them.
const Fault kFaults[] = {
    {"a commit before the first ack",
     [](LockClient& c, LockServer&) {
         c.lock();
         c.lock_surface(0);
         c.sync();
         // The sync has already brought the configure, so what is missing is the ack alone.
         c.draw(0, kBlue);
     },
     "committed before its first ack_configure", true},
    {"a buffer of another size",
     [](LockClient& c, LockServer&) {
         c.lock();
         c.lock_surface(0);
         c.sync();
         c.ack(0);
         // Only the width is wrong, so a check of the height alone would not catch it.
         c.draw(0, kBlue, 320, 480);
     },
     "committed at 320x480, configured 640x480", true},
    {"the old size after a new configure is acked",
     [](LockClient& c, LockServer& s) {
         LockServerTest::lock_and_draw(c);
         s.resize_output(0, 800, 600);
         c.sync();
         // From this ack on 800x600 holds. Without it the 640x480 buffer would still be right, as
         // the resize test below shows.
         c.ack(0);
         c.draw(0, kBlue, 640, 480);
     },
     "committed at 640x480, configured 800x600", true},
    {"a commit with no buffer",
     [](LockClient& c, LockServer&) {
         c.lock();
         c.lock_surface(0);
         c.sync();
         c.ack(0);
         c.commit_without_buffer(0);
     },
     "committed with no buffer", true},
    {"an ack of a serial never sent",
     [](LockClient& c, LockServer&) {
         c.lock();
         c.lock_surface(0);
         c.sync();
         c.ack(0);
         // No new configure comes between the two acks, so the second has no fresh serial to
         // answer.
         c.ack(0);
     },
     "not sent or already acked", true},
    {"two lock surfaces on one output",
     [](LockClient& c, LockServer&) {
         c.lock();
         c.lock_surface(0);
         c.lock_surface(0);
     },
     "a second lock surface on output 0", true},
    {"an unlock before the password",
     [](LockClient& c, LockServer&) {
         LockServerTest::lock_and_draw(c);
         // allow_unlock was not called. Passwords are the tests' own rule and not the protocol's,
         // so no protocol error is expected.
         c.unlock();
     },
     "before the right password was typed", false},
    {"an unlock before locked",
     [](LockClient& c, LockServer&) {
         c.lock();
         // No output has a lock surface yet, so locked can't have been sent.
         c.unlock();
     },
     "unlock_and_destroy before locked", true},
    {"a destroy of a held lock",
     [](LockClient& c, LockServer&) {
         LockServerTest::lock_and_draw(c);
         c.destroy_lock();
     },
     "lock.destroy after locked", true},
    {"a commit after finished",
     [](LockClient& c, LockServer& s) {
         LockServerTest::lock_and_draw(c);
         s.finish_lock();
         c.sync();
         c.destroy_lock(); // the answer to finished
         c.draw(0, kBlue);
     },
     "a lock surface committed after finished was answered", false},
    {"a lock surface asked for after finished",
     [](LockClient& c, LockServer& s) {
         c.lock();
         c.lock_surface(0);
         c.sync();
         s.finish_lock();
         c.sync();
         // Output 1 has no lock surface yet, so this can't be taken for a second one on the same
         // output.
         c.lock_surface(1);
     },
     "get_lock_surface after finished", false},
};

struct LockServerFault : LockServerTest, ::testing::WithParamInterface<Fault> {};

TEST_P(LockServerFault, IsRecordedAndAnErrorWhereTheProtocolNamesOne) {
    const Fault& f = GetParam();
    LockClient c(server.socket_path());
    ASSERT_TRUE(c.connected());
    f.steps(c, server);
    // Lets the server handle the last requests and brings back a protocol error, if there is one,
    // before either side is asked.
    c.sync();
    const Record r = server.record();
    // Exactly one: none means the rule went unchecked, two that the steps broke more than they
    // meant to. It is fatal because the next line reads the first entry.
    ASSERT_EQ(r.violations.size(), 1u) << r.joined_log();
    EXPECT_NE(r.violations[0].find(f.violation), std::string::npos) << r.violations[0];
    EXPECT_EQ(c.protocol_error() != 0, f.protocol_error);
}

// Test names come from the printed fault, and GoogleTest wants them unique, so no two rows may
// share a name.
INSTANTIATE_TEST_SUITE_P(Rules, LockServerFault, ::testing::ValuesIn(kFaults),
                         pelorin::test::NameFromPrint{});

TEST_F(LockServerTest, ABufferAtTheOutputsScaleMatchesItsLogicalSize) {
    // Added before the client connects, so that it finds three outputs from the start. At scale 2
    // the 640x480 mode is 320x240 in logical pixels.
    const int hidpi = server.add_output({640, 480, 2});
    LockClient c(server.socket_path());
    ASSERT_EQ(c.outputs().size(), 3u);
    EXPECT_EQ(c.outputs()[hidpi].scale, 2);
    c.lock();
    // The surface's index, which need not equal the output's: this is the client's first lock
    // surface, on its third output.
    const int s = c.lock_surface(hidpi);
    c.sync();
    EXPECT_EQ(c.surface(s).width, 320) << "configured in logical pixels";
    c.ack(s);
    // Sizes of 0 stand for the configured one, so at scale 2 the buffer is 320 * 2 = 640 pixels
    // wide.
    c.draw(s, kBlue, 0, 0, 2);
    c.sync();
    Record r = server.record();
    EXPECT_TRUE(r.violations.empty()) << r.joined_log();
    EXPECT_EQ(r.outputs[hidpi].shown.width, 640);
    // At scale 1 this buffer is 640x480 logical pixels where 320x240 was configured.
    c.draw(s, kBlue, 640, 480, 1);
    c.sync();
    EXPECT_EQ(server.record().violations.size(), 1u) << "the device size without its scale";
}

TEST_F(LockServerTest, ACommitsDamageIsCountedInItsBuffersPixels) {
    LockClient c(server.socket_path());
    lock_and_draw(c); // damaged whole
    // With the whole draw before them these make five commits. Half of 640x480 is 153600 pixels:
    // 10x10 is 100 and 640x200 is 128000, both partial; 640x300 is 192000 and is not. 0x0 counts
    // as undamaged, not as partial.
    for (auto [w, h] : {std::pair{0, 0}, {10, 10}, {640, 200}, {640, 300}}) c.draw_damaged(0, kBlue, w, h);
    c.sync();
    const OutputRecord o = server.record().outputs[0];
    EXPECT_EQ(o.lock_commits, 5);
    EXPECT_EQ(o.undamaged_commits, 1);
    EXPECT_EQ(o.partial_commits, 2) << "10x10 and 640x200 are less than half of 640x480";
}

TEST_F(LockServerTest, AResizedOutputConfiguresItsLockSurfaceAnew) {
    LockClient c(server.socket_path());
    lock_and_draw(c);
    server.resize_output(0, 800, 600);
    c.sync();
    EXPECT_EQ(c.outputs()[0].width, 800) << "the mode";
    EXPECT_EQ(c.surface(0).configures, 2);
    EXPECT_EQ(c.surface(0).width, 800);
    c.draw(0, kBlue, 640, 480); // not acked yet: the old size holds
    c.ack(0);
    c.draw(0, kBlue);
    c.sync();
    const Record r = server.record();
    EXPECT_TRUE(r.violations.empty()) << r.joined_log();
    EXPECT_EQ(r.outputs[0].shown.width, 800);
}

TEST_F(LockServerTest, LockedWaitsForTheOutputsThatRemain) {
    LockClient c(server.socket_path());
    c.lock();
    c.lock_surface(0);
    c.lock_surface(1);
    c.sync();
    c.ack(0);
    c.draw(0, kBlue);
    c.sync();
    EXPECT_FALSE(c.locked());
    // The client commits nothing between this and the check, so the removal itself must make the
    // server decide on locked again.
    server.remove_output(1);
    c.sync();
    EXPECT_TRUE(c.locked()) << "the output still waited for went";
    // A lock surface on the removed output breaks no rule.
    c.ack(1);
    c.draw(1, kBlue);
    c.sync();
    EXPECT_TRUE(server.record().violations.empty()) << server.record().joined_log();
}

TEST_F(LockServerTest, AClientThatDiesLeavesTheSessionLockedForANewClientToTakeOver) {
    {
        LockClient c(server.socket_path());
        lock_and_draw(c);
        ASSERT_TRUE(c.locked());
        c.disconnect();
    }
    // A closed connection can't be synced, and the server notices the loss in its own time, so
    // wait for it before reading the record.
    ASSERT_TRUE(server.wait_for([](const Record& r) { return r.clients == 0; }, 2s));
    Record r = server.record();
    EXPECT_TRUE(r.lock.session_locked);
    EXPECT_TRUE(r.lock.client_gone_while_locked);
    EXPECT_FALSE(r.lock.unlocked_by_client);

    LockClient next(server.socket_path());
    // The session is still locked, but no client holds the lock, so this one is granted; the next
    // test has a living holder and the newcomer is refused.
    lock_and_draw(next);
    EXPECT_TRUE(next.locked());
    EXPECT_FALSE(next.finished());
}

TEST_F(LockServerTest, ASecondLockWhileOneIsHeldIsFinishedAtOnce) {
    LockClient first(server.socket_path());
    lock_and_draw(first);
    LockClient second(server.socket_path());
    second.lock();
    second.sync();
    EXPECT_TRUE(second.finished());
    EXPECT_FALSE(second.locked());
    EXPECT_TRUE(server.record().lock.session_locked);
}

TEST_F(LockServerTest, TheKeyboardGetsARealKeymapAndTheKeysTyped) {
    LockClient c(server.socket_path());
    ASSERT_TRUE(c.has_keymap()) << "the keymap did not compile on the client's side";
    lock_and_draw(c);
    EXPECT_EQ(c.keyboard_focus(), 0) << "the first lock surface drawn";
    // Must come before the typing, so that the keys go to surface 1 and not to surface 0, which
    // has the focus so far.
    server.focus_keyboard(1);
    ASSERT_TRUE(server.type("aB\n"));
    c.sync();
    EXPECT_EQ(c.keyboard_focus(), 1);
    std::vector<uint32_t> pressed;
    for (const auto& k : c.keys())
        if (k.pressed) pressed.push_back(k.keysym);
    // Three characters give four presses, because the capital B needs Shift held first. Releases
    // are left out.
    EXPECT_EQ(pressed, (std::vector<uint32_t>{XKB_KEY_a, XKB_KEY_Shift_L, XKB_KEY_B, XKB_KEY_Return}));
    EXPECT_FALSE(server.type("\x01")) << "a character with no key";
}

TEST_F(LockServerTest, ThePointerEntersTheLockSurfaceOfTheOutputItMovesTo) {
    LockClient c(server.socket_path());
    lock_and_draw(c);
    server.move_pointer(1, 10, 20);
    c.sync();
    EXPECT_EQ(c.pointer_focus(), 1);
    // Still on output 1, so this tests motion and not a new enter. Wayland sends coordinates in
    // steps of 1/256, and 30.5 is exactly 7808 of them, so comparing for equality is sound.
    server.move_pointer(1, 30.5, 40);
    c.sync();
    EXPECT_EQ(c.pointer_x(), 30.5);
    EXPECT_EQ(c.pointer_y(), 40);
    server.move_pointer(0, 1, 2);
    c.sync();
    EXPECT_EQ(c.pointer_focus(), 0);
}

} // namespace
