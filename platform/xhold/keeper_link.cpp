/*
 * Carries messages between two processes over a packet socket, and writes the link itself as text
 * that the other side can parse. Input travels as reduced X events, made by input_of and rebuilt
 * by event_of; stack lists and the released notice come back through receive_child_news. Each
 * packet starts with a Kind and is sent as raw struct bytes, so both sides need the same layouts.
 * The receivers check kind and length before they fill the caller's output.
 */
#include "platform/xhold/keeper_link.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>

namespace pelorin::xhold {

namespace {

enum class Kind : uint32_t { Input = 1, Stack = 2, Released = 3 };

struct InputPacket {
    Kind kind = Kind::Input;
    LinkInput input;
};

struct StackPacket {
    Kind kind = Kind::Stack;
    LinkStack stack;
};

// F_GETFD fails for a descriptor that is not open. The type matters because the receivers rely on
// one recv returning one whole packet.
bool is_packet_socket(int fd) {
    int type = 0;
    socklen_t len = sizeof type;
    return fcntl(fd, F_GETFD) != -1 && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 &&
           type == SOCK_SEQPACKET;
}

bool send_packet(int fd, const void* p, size_t size) {
    // Does not wait: when the socket's queue is full the packet is not sent and the result is
    // false. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
    return send(fd, p, size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// One packet into buf; its size, 0 when none waits, -1 when the peer is gone.
ssize_t receive_packet(int fd, void* buf, size_t size) {
    // MSG_TRUNC makes recv return the packet's real length even when buf is smaller, so a packet
    // that is too long fails the callers' length checks.
    const ssize_t n = recv(fd, buf, size, MSG_DONTWAIT | MSG_TRUNC);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // A return of 0 from recv, the end of the connection, also arrives here.
    return -1;
}

} // namespace

std::string keeper_variable(const KeeperLink& link) {
    char text[96];
    // With 64-bit longs the longest text has 73 characters, so it fits.
    std::snprintf(text, sizeof text, "%d 0x%lx 0x%lx %d %d", link.fd, static_cast<unsigned long>(link.cover),
                  static_cast<unsigned long>(link.snapshot), link.width, link.height);
    return text;
}

bool keeper_from_variable(const char* text, KeeperLink& out) {
    if (!text || !*text) return false;
    KeeperLink l;
    unsigned long cover = 0, snapshot = 0;
    int used = 0;
    // %n is not counted among the 5 results. It records where parsing stopped, so "3 0x10 0x11 800
    // 600 x" is refused for what follows the height. %lx accepts the 0x prefix.
    if (std::sscanf(text, "%d %lx %lx %d %d%n", &l.fd, &cover, &snapshot, &l.width, &l.height, &used) != 5 ||
        text[used] != '\0' || l.fd < 0 || !cover || !snapshot || l.width <= 0 || l.height <= 0)
        return false;
    if (!is_packet_socket(l.fd)) return false;
    l.cover = cover;
    l.snapshot = snapshot;
    // Written only after all checks, so a refused text leaves out unchanged.
    out = l;
    return true;
}

bool input_of(const XEvent& e, LinkInput& out) {
    // Events that a client made with XSendEvent are not passed on.
    if (e.xany.send_event) return false;
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
        out = {e.type,        e.xkey.keycode, e.xkey.state,
               e.xkey.x_root, e.xkey.y_root,  static_cast<uint32_t>(e.xkey.time)};
        return true;
    case ButtonPress:
    case ButtonRelease:
        out = {e.type,           e.xbutton.button, e.xbutton.state,
               e.xbutton.x_root, e.xbutton.y_root, static_cast<uint32_t>(e.xbutton.time)};
        return true;
    case MotionNotify:
        out = {e.type,           0,
               e.xmotion.state,  e.xmotion.x_root,
               e.xmotion.y_root, static_cast<uint32_t>(e.xmotion.time)};
        return true;
    default: return false;
    }
}

XEvent event_of(const LinkInput& in, ::Display* dpy, Window root) {
    XEvent e{};
    e.type = in.type;
    // Every kind of input event starts with the same fields.
    XKeyEvent& k = e.xkey;
    k.display = dpy;
    k.window = root;
    k.root = root;
    k.time = in.time;
    // The window is the root, so the local and the root coordinates are the same.
    k.x = k.x_root = in.x_root;
    k.y = k.y_root = in.y_root;
    k.state = in.state;
    k.same_screen = True;
    if (in.type == KeyPress || in.type == KeyRelease) k.keycode = in.detail;
    if (in.type == ButtonPress || in.type == ButtonRelease) e.xbutton.button = in.detail;
    if (in.type == MotionNotify) e.xmotion.is_hint = NotifyNormal;
    return e;
}

bool send_input(int fd, const LinkInput& in) {
    InputPacket p;
    p.input = in;
    return send_packet(fd, &p, sizeof p);
}

bool send_stack(int fd, std::span<const StackGuard::Placed> bottom_to_top) {
    StackPacket p;
    // The limit keeps the copy within the packet's fixed array.
    p.stack.count = static_cast<uint32_t>(std::min(bottom_to_top.size(), StackGuard::kMaxWindows));
    std::copy_n(bottom_to_top.begin(), p.stack.count, p.stack.windows);
    // A full stack is a big packet: send only the windows there are.
    const size_t size = offsetof(StackPacket, stack.windows) + p.stack.count * sizeof(StackGuard::Placed);
    // Unlike send_packet this has no MSG_DONTWAIT, so on a blocking socket it waits for room
    // instead of losing the stack.
    return send(fd, &p, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

bool send_released(int fd) {
    const Kind k = Kind::Released;
    return send(fd, &k, sizeof k, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof k);
}

int receive_input(int fd, LinkInput& out) {
    InputPacket p;
    const ssize_t n = receive_packet(fd, &p, sizeof p);
    if (n <= 0) return static_cast<int>(n);
    // A malformed packet gives the same -1 as a lost peer.
    if (n != sizeof p || p.kind != Kind::Input) return -1;
    switch (p.input.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: out = p.input; return 1;
    default: return -1;
    }
}

ChildNews receive_child_news(int fd, LinkStack& out) {
    StackPacket p;
    const ssize_t n = receive_packet(fd, &p, sizeof p);
    if (n == 0) return ChildNews::Nothing;
    if (n < 0) return ChildNews::Gone;
    // This notice is a bare Kind, shorter than a stack's head, so it must be recognised before the
    // length check below.
    if (n == sizeof(Kind) && p.kind == Kind::Released) return ChildNews::Released;
    const size_t head = offsetof(StackPacket, stack.windows);
    // The count has arrived only if the head is complete, so the length is tested first. The size
    // must then match exactly: a count of 2 needs the head plus two Placed.
    if (static_cast<size_t>(n) < head || p.kind != Kind::Stack || p.stack.count > StackGuard::kMaxWindows ||
        static_cast<size_t>(n) != head + p.stack.count * sizeof(StackGuard::Placed))
        return ChildNews::Gone;
    out = p.stack;
    return ChildNews::Stack;
}

} // namespace pelorin::xhold
