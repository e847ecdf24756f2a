// The link's packets at its ends: what a peer said before it closed.
#include <gtest/gtest.h>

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

} // namespace
