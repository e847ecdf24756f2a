// The link's packets at its ends: what a peer said before it closed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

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

// One socket pair, closed at the end.
struct Pair {
    int keeper = -1, program = -1;
    Pair() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv) == 0) {
            keeper = sv[0];
            program = sv[1];
        }
    }
    ~Pair() {
        if (keeper >= 0) close(keeper);
        if (program >= 0) close(program);
    }
};

std::vector<unsigned char> packet_of(const void* m, size_t size) {
    const auto* p = static_cast<const unsigned char*>(m);
    return {p, p + size};
}

// Every packet that is not a whole, valid message of the other side's makes
// the peer count as gone: the keeper ends a child that talks nonsense, the
// program a keeper that does.
TEST(LinkProtocol, PacketsThatAreNotWholeValidMessagesCountAsGone) {
    link::SmallMessage pong;
    pong.kind = link::Kind::Pong;
    link::SmallMessage ping;
    ping.kind = link::Kind::Ping;
    link::PresentMessage present;
    present.count = link::PresentMessage::kMaxRects + 1;
    link::PresentMessage black_beyond;
    black_beyond.count = 2;
    black_beyond.black = 4; // a third rectangle, which it does not have
    link::SmallMessage unknown{};
    const uint32_t no_kind = 99;
    std::memcpy(&unknown.kind, &no_kind, sizeof no_kind);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> longer = packet_of(&pong, sizeof pong);
    longer.resize(longer.size() + 8);
    const std::vector<Case> cases = {
        {"short", packet_of(&pong, sizeof pong.kind)},
        {"long", longer},
        {"empty", {}},
        {"the keeper's own kind", packet_of(&ping, sizeof ping)},
        {"a kind of nobody's", packet_of(&unknown, sizeof unknown)},
        {"more rectangles than a Present holds", packet_of(&present, sizeof present)},
        {"a black rectangle beyond the Present's", packet_of(&black_beyond, sizeof black_beyond)},
    };
    for (const Case& c : cases) {
        Pair p;
        ASSERT_GE(p.keeper, 0);
        ASSERT_EQ(send(p.program, c.bytes.data(), c.bytes.size(), 0), static_cast<ssize_t>(c.bytes.size()));
        link::Message m;
        EXPECT_EQ(link::receive_from_program(p.keeper, m), link::Received::Gone) << c.what;
    }
    // The same Pong whole is heard.
    Pair p;
    ASSERT_TRUE(link::send_pong(p.program, 5));
    link::Message m;
    ASSERT_EQ(link::receive_from_program(p.keeper, m), link::Received::Message);
    EXPECT_EQ(m.kind, link::Kind::Pong);
    EXPECT_EQ(m.small.value, 5u);
}

TEST(LinkProtocol, NothingWaitingIsNothingAndAPeerThatWentIsGone) {
    Pair p;
    link::Message m;
    EXPECT_EQ(link::receive_from_keeper(p.program, m), link::Received::Nothing);
    EXPECT_EQ(link::receive_from_program(p.keeper, m), link::Received::Nothing);
    close(p.keeper);
    p.keeper = -1;
    EXPECT_EQ(link::receive_from_keeper(p.program, m), link::Received::Gone);
    EXPECT_FALSE(link::send_pong(p.program, 1)) << "a send to a peer that went fails";
}

// The variable names a descriptor in digits alone, one that is a packet
// socket whose peer is the expected process.
TEST(LinkProtocol, TheVariableIsParsedStrictly) {
    Pair p;
    const std::string good = link::variable_text(p.program);
    std::string why;
    EXPECT_EQ(link::fd_from_variable(good.c_str(), getpid(), why), p.program) << why;
    const std::vector<std::string> bad_texts = {"", " " + good, good + "x", "+" + good, "-1", "99999", "0x3"};
    for (const std::string& bad : bad_texts) {
        EXPECT_FALSE(link::fd_from_variable(bad.c_str(), getpid(), why)) << "'" << bad << "'";
    }
    EXPECT_FALSE(link::fd_from_variable(good.c_str(), getpid() + 1, why)) << "another process's peer";
    EXPECT_FALSE(link::fd_from_variable("0", getpid(), why)) << "standard input is no socket";
}

} // namespace
