// Images as memory files: their descriptors travel with the Screen message
// alone, and a program maps only a file that cannot shrink under a reader.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

namespace {

using namespace pelorin;

struct Pair {
    int keeper = -1, program = -1;
    Pair() {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        keeper = sv[0];
        program = sv[1];
    }
    ~Pair() {
        close(keeper);
        close(program);
    }
};

// As a peer of another mind would send a packet: with one descriptor.
bool send_raw(int fd, const void* packet, size_t size, int file) {
    iovec iov{const_cast<void*>(packet), size};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr h{};
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    h.msg_control = control;
    h.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&h);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &file, sizeof file);
    return sendmsg(fd, &h, 0) == static_cast<ssize_t>(size);
}

// How many descriptors this process has open.
size_t open_files() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(LinkFiles, AScreenOfMemoryFilesIsMappedByTheProgramAndSharesItsPixels) {
    Pair p;
    SharedImage image, desktop;
    ASSERT_TRUE(image.create(64, 48, SharedImage::Memory::File));
    ASSERT_TRUE(desktop.create(64, 48, SharedImage::Memory::File));
    desktop.row(5)[7] = 0x00123456;
    link::ScreenMessage s;
    s.image = image.layout();
    s.snapshot = desktop.layout();
    EXPECT_EQ(s.image.id, link::kPassedFd);
    const int files[] = {image.fd(), desktop.fd()};
    ASSERT_TRUE(link::send_screen(p.keeper, s, files));

    link::Message m;
    ASSERT_EQ(link::receive_from_keeper(p.program, m), link::Received::Message);
    ASSERT_EQ(m.kind, link::Kind::Screen);
    ASSERT_TRUE(m.files[0].valid() && m.files[1].valid());
    // Not for the programs that the program starts.
    EXPECT_EQ(fcntl(m.files[0].get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    SharedImage drawn, seen;
    ASSERT_TRUE(drawn.attach(m.screen.image, std::move(m.files[0]), false));
    ASSERT_TRUE(seen.attach(m.screen.snapshot, std::move(m.files[1]), true));
    drawn.row(47)[63] = 0x00ABCDEF;
    EXPECT_EQ(image.row(47)[63], 0x00ABCDEFu);
    EXPECT_EQ(seen.row(5)[7], 0x00123456u);
}

// A Screen that names files it does not bring, or files with a message that
// takes none: nonsense, the peer gone, and nothing that came is left open.
TEST(LinkFiles, FilesThatDoNotMatchTheMessageAreNonsense) {
    SharedImage image;
    ASSERT_TRUE(image.create(8, 8, SharedImage::Memory::File));
    link::ScreenMessage s;
    s.image = image.layout();
    {
        Pair p;
        EXPECT_FALSE(link::send_screen(p.keeper, s)); // the sender refuses it
        const int two[] = {image.fd(), image.fd()};
        EXPECT_FALSE(link::send_screen(p.keeper, s, two));
        ASSERT_EQ(send(p.keeper, &s, sizeof s, 0), static_cast<ssize_t>(sizeof s));
        link::Message m;
        EXPECT_EQ(link::receive_from_keeper(p.program, m), link::Received::Gone);
    }
    {
        Pair p;
        const size_t before = open_files();
        const link::SmallMessage ping{link::Kind::Ping, 1, 0, 0};
        ASSERT_TRUE(send_raw(p.keeper, &ping, sizeof ping, image.fd()));
        link::Message m;
        EXPECT_EQ(link::receive_from_keeper(p.program, m), link::Received::Gone);
        // The descriptor that came with it was closed.
        EXPECT_EQ(open_files(), before);
    }
    {
        Pair p;
        const size_t before = open_files();
        const link::SmallMessage pong{link::Kind::Pong, 1, 0, 0};
        ASSERT_TRUE(send_raw(p.program, &pong, sizeof pong, image.fd()));
        std::array<link::Message, 4> batch{};
        bool gone = false;
        EXPECT_EQ(link::receive_many_from_program(p.keeper, batch, gone), 0u);
        EXPECT_TRUE(gone);
        EXPECT_EQ(open_files(), before);
    }
    EXPECT_NE(fcntl(image.fd(), F_GETFD), -1);
}

// A file that the sender could still shrink would fault the program's
// reads; one smaller than its layout would be read past its end.
TEST(LinkFiles, OnlyASealedFileOfTheWholeSizeIsMapped) {
    const link::ImageLayout layout{link::kPassedFd, 16, 16, 64};
    {
        const int fd = memfd_create("unsealed", MFD_CLOEXEC);
        ASSERT_EQ(ftruncate(fd, 64 * 16), 0);
        SharedImage i;
        EXPECT_FALSE(i.attach(layout, UniqueFd(fd), true));
    }
    SharedImage small;
    ASSERT_TRUE(small.create(16, 8, SharedImage::Memory::File));
    SharedImage i;
    EXPECT_FALSE(i.attach(layout, UniqueFd(dup(small.fd())), true));
    // The seal holds against the program: it cannot shrink the keeper's image.
    EXPECT_NE(ftruncate(small.fd(), 0), 0);
    // A segment's layout takes no file.
    EXPECT_FALSE(i.attach(link::ImageLayout{-1, 16, 16, 64}, UniqueFd(dup(small.fd())), true));
}

} // namespace
