// The link's packets at its ends: what a peer said before it closed.
#include <gtest/gtest.h>

#include <array>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/link_protocol.h"

namespace {

using namespace pelorin;

// A program that ends right after it said that its saver ended, with a ping
// of the keeper's still unread: the kernel reports the reset before the
// program's last packets, which must still be heard (a Released unheard
// makes an unlock a failure).
TEST(LinkProtocol, APeerThatClosedWithOurPacketsUnreadIsHeardToItsLast) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    const int keeper = sv[0], program = sv[1];
    ASSERT_TRUE(link::send_ping(keeper, 7));
    const Rect r{1, 2, 3, 4};
    ASSERT_TRUE(link::send_present(program, std::span(&r, 1)));
    ASSERT_TRUE(link::send_released(program));
    close(program);

    link::Message m;
    ASSERT_EQ(link::receive_from_program(keeper, m), link::Received::Message);
    EXPECT_EQ(m.kind, link::Kind::Present);
    ASSERT_EQ(link::receive_from_program(keeper, m), link::Received::Message);
    EXPECT_EQ(m.kind, link::Kind::Released);
    EXPECT_EQ(link::receive_from_program(keeper, m), link::Received::Gone);
    close(keeper);
}

// The messages of one lock over several programs, both ways, and their
// ranges: a guess record out of range is nonsense, a peer gone.
TEST(LinkProtocol, OverSaverAndGuessesTravelChecked) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    const int keeper = sv[0], program = sv[1];
    ASSERT_TRUE(link::send_over_saver(program, true));
    ASSERT_TRUE(link::send_guesses(program, 4, 2000, true));
    // Past the longest delay it goes as the longest.
    ASSERT_TRUE(link::send_guesses(keeper, 5, 1 << 30, false));
    link::Message m;
    ASSERT_EQ(link::receive_from_program(keeper, m), link::Received::Message);
    EXPECT_EQ(m.kind, link::Kind::OverSaver);
    EXPECT_EQ(m.small.value, 1u);
    ASSERT_EQ(link::receive_from_program(keeper, m), link::Received::Message);
    EXPECT_EQ(m.kind, link::Kind::Guesses);
    EXPECT_EQ(m.small.value, 4u);
    EXPECT_EQ(m.small.x, 2000);
    ASSERT_EQ(link::receive_from_keeper(program, m), link::Received::Message);
    EXPECT_EQ(m.small.value, 5u);
    EXPECT_EQ(m.small.x, link::kLongestGuessDelayMs);

    // A forged record: a negative delay.
    link::SmallMessage bad;
    bad.kind = link::Kind::Guesses;
    bad.value = 1;
    bad.x = -5;
    ASSERT_EQ(send(program, &bad, sizeof bad, 0), static_cast<ssize_t>(sizeof bad));
    EXPECT_EQ(link::receive_from_program(keeper, m), link::Received::Gone);
    bad.kind = link::Kind::OverSaver;
    bad.value = 2;
    bad.x = 0;
    ASSERT_EQ(send(program, &bad, sizeof bad, 0), static_cast<ssize_t>(sizeof bad));
    EXPECT_EQ(link::receive_from_program(keeper, m), link::Received::Gone);
    close(keeper);
    close(program);
}

// The keeper reads what waits in one call: the same packets, then the end.
TEST(LinkProtocol, ABatchReadHearsAPeerToItsLastAndStopsAtNonsense) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    const int keeper = sv[0], program = sv[1];
    std::array<link::Message, 16> batch{};
    bool gone = true;
    EXPECT_EQ(link::receive_many_from_program(keeper, batch, gone), 0u); // nothing waits
    EXPECT_FALSE(gone);

    const Rect r{1, 2, 3, 4};
    ASSERT_TRUE(link::send_present(program, std::span(&r, 1)));
    ASSERT_TRUE(link::send_pong(program, 3));
    const char nonsense[3] = {1, 2, 3};
    ASSERT_EQ(send(program, nonsense, sizeof nonsense, 0), 3);
    ASSERT_TRUE(link::send_released(program));
    ASSERT_EQ(link::receive_many_from_program(keeper, batch, gone), 2u);
    EXPECT_TRUE(gone);
    EXPECT_EQ(batch[0].kind, link::Kind::Present);
    EXPECT_EQ(batch[0].present.rects[0][2], 3);
    EXPECT_EQ(batch[1].small.value, 3u);

    // A peer that closed with a ping unread: its last packets, then gone.
    ASSERT_TRUE(link::send_ping(keeper, 7));
    ASSERT_TRUE(link::send_released(program));
    close(program);
    size_t n = link::receive_many_from_program(keeper, batch, gone);
    ASSERT_GE(n, 1u);
    EXPECT_EQ(batch[n - 1].kind, link::Kind::Released);
    if (!gone) n = link::receive_many_from_program(keeper, batch, gone);
    EXPECT_TRUE(gone);
    close(keeper);
}

} // namespace
