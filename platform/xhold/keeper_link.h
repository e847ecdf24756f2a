// The private link between the keeper (the small process that covers the
// screen and holds the grabs for the whole run) and its child, the program
// that draws: one socket pair of packets, made by the keeper. The keeper
// sends the input that its grabs bring (real events only: it drops what
// other clients forge); the child sends the stack of its own windows, bottom
// to top, before it maps, moves, raises or hides any of them, so that the
// keeper's guard, which keeps the cover and those windows on top, never
// undoes a change of the child's own, and says when it lets the input go
// at the end of its saver. Xlib types only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <X11/Xlib.h>

#include "platform/xhold/display_key.h"
#include "platform/xhold/guard.h"

namespace pelorin::xhold {

// The child finds the link in this environment variable: "FD COVER
// SNAPSHOT WIDTH HEIGHT", the socket's descriptor, the cover window, the
// pixmap holding the screen as it was when the keeper covered it, and its
// size.
inline constexpr const char* kKeeperVariable = "PELORIN_KEEPER";

struct KeeperLink {
    int fd = -1;
    Window cover = 0;
    Pixmap snapshot = 0;
    int width = 0, height = 0;
};

// The variable's text for link, and the link it names (false when unset or
// malformed, or when its descriptor is no packet socket).
std::string keeper_variable(const KeeperLink& link);
bool keeper_from_variable(const char* text, KeeperLink& out);

// One input event, keeper to child.
struct LinkInput {
    int32_t type = 0;    // KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify
    uint32_t detail = 0; // the keycode or the button
    uint32_t state = 0;
    int32_t x_root = 0, y_root = 0;
    uint32_t time = 0;
};

// Whether e is input that the link carries, and it as a packet.
bool input_of(const XEvent& e, LinkInput& out);
// The packet as an event of the child's connection, reported on its root.
XEvent event_of(const LinkInput& in, ::Display* dpy, Window root);

// The child's stack, child to keeper.
struct LinkStack {
    uint32_t count = 0;
    StackGuard::Placed windows[StackGuard::kMaxWindows];
};

// What the child tells the keeper: its stack, or that it let the input go
// because its saver ended as the program ended it (an unlock, or a close).
// A child that ends with status 0 without having said so was not unlocked.
enum class ChildNews { Nothing, Stack, Released, Gone };

// Sends one packet; false when it could not go (the peer is gone or, for
// input, which never waits, too far behind). The child's packets wait for
// room: the keeper must hear them.
bool send_input(int fd, const LinkInput& in);
bool send_stack(int fd, std::span<const StackGuard::Placed> bottom_to_top);
bool send_released(int fd);
// Receives one input packet without blocking: 1 when one came, 0 when none
// is waiting, -1 when the peer is gone (or sent something that is not such
// a packet).
int receive_input(int fd, LinkInput& out);
// Receives one packet from the child without blocking; Stack fills out.
// Gone also for something that is no packet of the child's.
ChildNews receive_child_news(int fd, LinkStack& out);

} // namespace pelorin::xhold
