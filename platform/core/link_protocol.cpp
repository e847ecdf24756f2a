/*
 * Turns link messages into single packets on a SOCK_SEQPACKET socket, and packets back into
 * checked messages. Each public send fills a fixed-size struct and ends in send_packet, which
 * attaches descriptors when it is given some. Each receive reads without blocking into a local
 * buffer and hands the bytes to parse, which tests the kind against the caller's direction, the
 * size against the kind, then the fields and the number of descriptors. The caller's Message is
 * written only after those tests pass. Nothing is kept between calls: the socket carries all the
 * state.
 */
#include "platform/core/link_protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace pelorin::link {

namespace {

// A packet is its struct's bytes as they stand: every struct is its fields
// alone, so nothing of the sender's memory goes over the link by accident.
template <class T>
bool send_packet(int fd, const T& m, bool wait, std::span<const int> files = {}) {
    // Stops the build when a changed field leaves a gap. InputMessage, for one, ends in 2 + 3 + 3
    // = 8 bytes (vk, the modifiers, text), so its 4-byte alignment needs no filler.
    static_assert(std::has_unique_object_representations_v<T>, "a packet with padding");
    // Without MSG_NOSIGNAL a send to a closed peer would raise SIGPIPE, which by default ends the
    // process; with it the send just fails.
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    iovec iov{const_cast<T*>(&m), sizeof m};
    msghdr header{};
    header.msg_iov = &iov;
    header.msg_iovlen = 1;
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int) * 2)] = {};
    if (!files.empty()) {
        if (files.size() > 2) return false;
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(sizeof(int) * files.size());
        cmsghdr* c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        // cmsg_len counts the header and the payload without the padding after it, while
        // msg_controllen above includes that padding; hence CMSG_LEN here and CMSG_SPACE there.
        c->cmsg_len = CMSG_LEN(sizeof(int) * files.size());
        std::memcpy(CMSG_DATA(c), files.data(), sizeof(int) * files.size());
    }
    for (;;) {
        const ssize_t n = sendmsg(fd, &header, flags);
        // This socket type takes a packet whole or not at all, so there is never a remainder to
        // send. With wait false, a full queue ends in false as well, not only a closed peer.
        if (n == static_cast<ssize_t>(sizeof m)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool send_small(int fd, Kind kind, uint32_t value, int32_t x, int32_t y, bool wait) {
    return send_packet(fd, SmallMessage{kind, value, x, y}, wait);
}

// A layout without an image passes only with id -1 and only where the caller allows it; its other
// fields are then not looked at. The bound on width keeps width * 4 within an int32_t (at most
// 131068). Stride times height can still reach about 8.6 thousand million, so a size in bytes
// needs 64-bit arithmetic.
bool layout_ok(const ImageLayout& l, bool may_be_none) {
    if (l.id < 0 && l.id != kPassedFd) return l.id == -1 && may_be_none;
    return l.width > 0 && l.height > 0 && l.width <= 32767 && l.height <= 32767 && l.stride >= l.width * 4 &&
           l.stride <= 32767 * 4 * 2;
}

// Reads the union member that m.kind selects, so parse must have matched the size to the kind
// first. Kinds under default pass with whatever numbers they hold: a Warp's point is not bounded
// here.
bool valid(const Message& m) {
    switch (m.kind) {
    case Kind::Screen:
        return layout_ok(m.screen.image, false) && layout_ok(m.screen.snapshot, true) &&
               m.screen.shows_snapshot <= 1 && (!m.screen.shows_snapshot || m.screen.snapshot.id != -1);
    case Kind::Input:
        // The modifier bytes go untested because key_of takes any nonzero value as held. The last
        // byte of text must be 0 so that the text ends inside its array.
        return m.input.input >= InputKind::KeyDown && m.input.input <= InputKind::ButtonUp &&
               m.input.button <= static_cast<uint32_t>(backend::Button::Middle) && m.input.text[2] == 0;
    case Kind::Present:
        if (m.present.count == 0 || m.present.count > PresentMessage::kMaxRects) return false;
        // No bit may stand for a rectangle that is not there: with count 3, black 0x8 leaves 1
        // after the shift and is refused. The count test above also keeps the shift below 32.
        if (m.present.black >> m.present.count) return false;
        for (uint32_t i = 0; i < m.present.count; ++i) {
            const int32_t* r = m.present.rects[i];
            // Only reversed edges are refused; an empty rectangle passes. The image's size is not
            // known here, so a rectangle may still reach beyond it.
            if (r[0] > r[2] || r[1] > r[3]) return false;
        }
        return true;
    case Kind::Cursor: return m.small.value <= static_cast<uint32_t>(backend::PointerShape::Wait);
    case Kind::OverSaver: return m.small.value <= 1;
    case Kind::Guesses:
        return m.small.value <= 0xFFFF && m.small.x >= 0 && m.small.x <= kLongestGuessDelayMs &&
               m.small.y == 0;
    default: return true;
    }
}

// Kinds without a struct of their own fall to SmallMessage, and so would an unknown number; parse
// asks expected first, which keeps those out.
size_t size_of(Kind k) {
    switch (k) {
    case Kind::Screen: return sizeof(ScreenMessage);
    case Kind::Input: return sizeof(InputMessage);
    case Kind::Present: return sizeof(PresentMessage);
    default: return sizeof(SmallMessage);
    }
}

bool from_keeper(Kind k) {
    return k == Kind::Screen || k == Kind::Input || k == Kind::Ping || k == Kind::Guesses;
}

// The kind is a raw number from the packet and may match no enumerator, so anything not listed is
// refused. A kind added to the protocol has to be listed here or in from_keeper, or the receiver
// answers Gone to it.
bool from_program(Kind k) {
    switch (k) {
    case Kind::Present:
    case Kind::Cursor:
    case Kind::Warp:
    case Kind::Beep:
    case Kind::Released:
    case Kind::OverSaver:
    case Kind::Guesses:
    case Kind::ScreenTaken:
    case Kind::Pong: return true;
    default: return false;
    }
}

// One byte more than the largest message tells a long packet from a whole
// one; MSG_TRUNC gives the packet's real size.
constexpr size_t kLargestPacket =
    std::max({sizeof(ScreenMessage), sizeof(InputMessage), sizeof(PresentMessage), sizeof(SmallMessage)});
using PacketBuffer = unsigned char[kLargestPacket + 1];
// Room for the descriptors of one Screen message, and for one more: more
// than a message may carry shows as a truncated control part.
using ControlBuffer = unsigned char[CMSG_SPACE(sizeof(int) * 3)];

// How many of a Screen message's layouts name a passed file.
size_t files_named(const ScreenMessage& s) {
    return (s.image.id == kPassedFd ? 1 : 0) + (s.snapshot.id == kPassedFd ? 1 : 0);
}

// The descriptors that came with a packet, owned from here on; false when
// the control part was cut short or holds anything else.
bool take_files(const msghdr& header, UniqueFd (&files)[3], size_t& count) {
    count = 0;
    bool ok = !(header.msg_flags & MSG_CTRUNC);
    // The loop goes on after a mistake because the kernel has already opened the received
    // descriptors in this process: one that is neither stored nor closed would stay open.
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(const_cast<msghdr*>(&header), c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
            ok = false;
            continue;
        }
        // cmsg_len includes the header, so that is taken off first: two descriptors give 8 bytes
        // of payload and n = 2.
        const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < n; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            // CMSG_SPACE rounds up, so where control data is aligned to 8 bytes the room for three
            // ints can hold a fourth. That one is closed here, and the count of 3 is already more
            // than any message names.
            if (count < 3)
                files[count++].reset(fd);
            else
                ::close(fd);
        }
    }
    return ok;
}

// A packet of n bytes (its real size) and its descriptors as a message,
// checked: descriptors only with a Screen message, as many as it names.
bool parse(const unsigned char* buf, ssize_t n, const msghdr& header, Message& out, bool (*expected)(Kind)) {
    UniqueFd files[3];
    size_t count = 0;
    // Taken before any test, so that the descriptors of a refused packet have an owner that closes
    // them on return.
    const bool files_ok = take_files(header, files, count);
    // n is 0 at end of file, so a closed peer is refused here and receive reports Gone.
    if (n < static_cast<ssize_t>(sizeof(Kind))) return false;
    Kind kind;
    std::memcpy(&kind, buf, sizeof kind);
    // With MSG_TRUNC n may be larger than the buffer; the exact size match is what keeps the copy
    // below inside both buf and the union.
    if (!expected(kind) || static_cast<size_t>(n) != size_of(kind)) return false;
    Message m;
    // Clears the whole union, not just its small member, so that nothing after a short packet's
    // bytes is left unset.
    std::memset(static_cast<void*>(&m.small), 0, kLargestPacket);
    std::memcpy(static_cast<void*>(&m.small), buf, static_cast<size_t>(n));
    m.kind = kind;
    if (!valid(m) || !files_ok) return false;
    if (count != (kind == Kind::Screen ? files_named(m.screen) : 0)) return false;
    // count equals files_named here, at most 2, so it fits m.files; the order sent, the image's
    // before the snapshot's, is kept.
    for (size_t i = 0; i < count; ++i) m.files[i] = std::move(files[i]);
    out = std::move(m);
    return true;
}

// A peer that closed with packets of ours unread is reported once, before
// the packets it sent last: those are still to be heard (its Released
// among them).
bool retry(int error) { return error == EINTR || error == ECONNRESET; }

void point_at(msghdr& header, iovec& iov, unsigned char* buf, size_t size, ControlBuffer& control) {
    iov = {buf, size};
    header.msg_iov = &iov;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
}

Received receive(int fd, Message& out, bool (*expected)(Kind)) {
    alignas(Message) PacketBuffer buf;
    alignas(cmsghdr) ControlBuffer control;
    for (;;) {
        msghdr header{};
        iovec iov;
        point_at(header, iov, buf, sizeof buf, control);
        // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive, leaving no
        // moment in which a program started from another thread could inherit them.
        const ssize_t n = recvmsg(fd, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (n < 0 && retry(errno)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Received::Nothing;
        if (n < 0) return Received::Gone;
        return parse(buf, n, header, out, expected) ? Received::Message : Received::Gone;
    }
}

// The batch form of receive: messages before the returned count are valid even when gone is set.
// out must have room for at least one, since a call that asks for no packets returns 0, which is
// read as a gone peer.
size_t receive_many(int fd, std::span<Message> out, bool& gone, bool (*expected)(Kind)) {
    constexpr size_t kBatch = 16;
    alignas(Message) PacketBuffer bufs[kBatch];
    alignas(cmsghdr) ControlBuffer controls[kBatch];
    iovec iov[kBatch];
    mmsghdr headers[kBatch];
    const size_t want = std::min(out.size(), kBatch);
    std::memset(headers, 0, sizeof headers);
    for (size_t i = 0; i < want; ++i)
        point_at(headers[i].msg_hdr, iov[i], bufs[i], sizeof bufs[i], controls[i]);
    gone = false;
    for (;;) {
        const int n = recvmmsg(fd, headers, static_cast<unsigned>(want),
                               MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC, nullptr);
        if (n < 0 && retry(errno)) continue;
        if (n < 0) {
            gone = errno != EAGAIN && errno != EWOULDBLOCK;
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            if (!parse(bufs[i], headers[i].msg_len, headers[i].msg_hdr, out[i], expected)) {
                gone = true;
                // The descriptors of the packets after it are closed too.
                for (int j = i + 1; j < n; ++j) {
                    UniqueFd rest[3];
                    size_t count = 0;
                    take_files(headers[j].msg_hdr, rest, count);
                }
                return static_cast<size_t>(i);
            }
        }
        // No packet at all: an end of file, the peer gone.
        if (n == 0) gone = true;
        return static_cast<size_t>(n);
    }
}

} // namespace

bool send_screen(int fd, const ScreenMessage& s, std::span<const int> files) {
    ScreenMessage m = s;
    m.kind = Kind::Screen;
    // Checked before sending, because the receiver would refuse the mismatch: an image with
    // kPassedFd and a snapshot of -1 need exactly one file.
    if (files.size() != files_named(m)) return false;
    return send_packet(fd, m, false, files);
}

bool send_input(int fd, const InputMessage& in) {
    InputMessage m = in;
    m.kind = Kind::Input;
    m.text[2] = 0;
    return send_packet(fd, m, false);
}

bool send_ping(int fd, uint32_t serial) { return send_small(fd, Kind::Ping, serial, 0, 0, false); }

// Splits a long list into packets of at most 16 rectangles and moves black along with it. For 20
// rectangles and black 0x90001, the first packet carries 16 with black 0x1, the second 4 with
// black 0x9. An empty list sends nothing and succeeds; after a failure, earlier packets may
// already have gone.
bool send_present(int fd, std::span<const Rect> rects, uint32_t black) {
    while (!rects.empty()) {
        PresentMessage m;
        m.count = static_cast<uint32_t>(std::min<size_t>(rects.size(), PresentMessage::kMaxRects));
        m.black = black & ((1u << m.count) - 1);
        black = m.count < 32 ? black >> m.count : 0;
        for (uint32_t i = 0; i < m.count; ++i) {
            const Rect& r = rects[i];
            m.rects[i][0] = r.left;
            m.rects[i][1] = r.top;
            m.rects[i][2] = r.right;
            m.rects[i][3] = r.bottom;
        }
        if (!send_packet(fd, m, true)) return false;
        rects = rects.subspan(m.count);
    }
    return true;
}

bool send_cursor(int fd, backend::PointerShape shape) {
    return send_small(fd, Kind::Cursor, static_cast<uint32_t>(shape), 0, 0, true);
}
bool send_warp(int fd, Point p) { return send_small(fd, Kind::Warp, 0, p.x, p.y, true); }
bool send_beep(int fd) { return send_small(fd, Kind::Beep, 0, 0, 0, true); }
bool send_released(int fd) { return send_small(fd, Kind::Released, 0, 0, 0, true); }
bool send_over_saver(int fd, bool shown) {
    return send_small(fd, Kind::OverSaver, shown ? 1 : 0, 0, 0, true);
}
bool send_guesses(int fd, uint32_t wrong_in_a_row, int32_t ms_until_prompt, bool wait) {
    // The delay is brought into the range that valid accepts: -250 becomes 0 and 2000000 becomes
    // 1800000. The count goes as given and must not exceed 0xFFFF, or the receiver refuses the
    // packet.
    return send_small(fd, Kind::Guesses, wrong_in_a_row, std::clamp(ms_until_prompt, 0, kLongestGuessDelayMs),
                      0, wait);
}
bool send_pong(int fd, uint32_t serial) { return send_small(fd, Kind::Pong, serial, 0, 0, true); }
bool send_screen_taken(int fd, uint32_t serial) {
    return send_small(fd, Kind::ScreenTaken, serial, 0, 0, true);
}

Received receive_from_keeper(int fd, Message& out) { return receive(fd, out, from_keeper); }
Received receive_from_program(int fd, Message& out) { return receive(fd, out, from_program); }
size_t receive_many_from_keeper(int fd, std::span<Message> out, bool& gone) {
    return receive_many(fd, out, gone, from_keeper);
}
size_t receive_many_from_program(int fd, std::span<Message> out, bool& gone) {
    return receive_many(fd, out, gone, from_program);
}

std::string variable_text(int fd) { return std::to_string(fd); }

std::optional<int> fd_from_variable(const char* text, int expected_peer, std::string& why) {
    // Nine digits at most keep atoi within an int, and digits alone rule out signs and spaces.
    if (!text || !*text || std::strlen(text) > 9 ||
        !std::all_of(text, text + std::strlen(text), [](char c) { return c >= '0' && c <= '9'; })) {
        why = "its value is no descriptor number";
        return std::nullopt;
    }
    const int fd = std::atoi(text);
    int type = 0;
    socklen_t len = sizeof type;
    if (fcntl(fd, F_GETFD) == -1 || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 ||
        type != SOCK_SEQPACKET) {
        why = "its descriptor is no packet socket";
        return std::nullopt;
    }
    ucred peer{};
    len = sizeof peer;
    // For a socket pair the kernel reports the process that created it, as recorded then, so
    // expected_peer must be the process that called socketpair.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.pid != expected_peer) {
        why = "the other end of its socket is not the process that started this one";
        return std::nullopt;
    }
    return fd;
}

backend::KeyInfo key_of(const InputMessage& m) {
    backend::KeyInfo k;
    k.vk = m.vk;
    k.shift = m.shift != 0;
    k.ctrl = m.ctrl != 0;
    k.alt = m.alt != 0;
    std::memcpy(k.text, m.text, 2);
    k.text[2] = 0;
    return k;
}

// Writes the key fields only; kind, input, the pointer and button stay as the caller set them.
void set_key(InputMessage& m, const backend::KeyInfo& k) {
    m.vk = k.vk;
    m.shift = k.shift;
    m.ctrl = k.ctrl;
    m.alt = k.alt;
    std::memcpy(m.text, k.text, 2);
    m.text[2] = 0;
}

} // namespace pelorin::link
