// The private link between the keeper (the one process that talks to the
// display server: it covers the screen, holds the input and presents) and a
// program that draws under it. One SOCK_SEQPACKET socket pair, made by the
// keeper; every message is one packet of a fixed size. The program draws
// into a screen image in shared memory that both map, and tells the keeper
// which rectangles changed; the keeper sends it the input, already turned
// into the platform's key information, and the screen's size.
//
// On X11 the images are System V segments that the keeper makes and marks
// for removal at once, so none outlives the run: the program attaches them
// by the ids that a Screen message names. On Wayland they are sealed memory
// files whose descriptors travel with the Screen message itself. Pixels are
// 32-bit words 0x00RRGGBB, in the machine's byte order, at the image's
// stride; the snapshot's top byte is the server's, and its readers mask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/geometry.h"
#include "platform/core/unique_fd.h"

namespace pelorin::link {

// The program finds the link in this environment variable: the decimal
// number of its end of the socket pair, nothing else.
inline constexpr const char* kVariable = "PELORIN_KEEPER";

enum class Kind : uint32_t {
    // keeper to program
    Screen = 1, // the screen image to draw into, its size, the snapshot
    Input = 2,  // one input event
    Ping = 3,   // answer with a Pong of the same serial
    // program to keeper
    Present = 16,  // these rectangles of the image changed
    Cursor = 17,   // the shape the pointer shows from now on
    Warp = 18,     // move the pointer
    Beep = 19,     // MessageBeep
    Released = 20, // the saver ended as the program ended it (an unlock, a close)
    Pong = 21,
    OverSaver = 22, // a window over the saver (the prompt, the notice) shows, or no longer
    // both ways: the record of wrong passwords, one for every program
    Guesses = 23,
    // program to keeper: the images of the Screen message of this serial
    // are attached; those of the screens before it may go
    ScreenTaken = 24,
};

// One image in shared memory. id -1: none (a snapshot of nothing: black);
// kPassedFd: a memory file whose descriptor came with the message (the
// image's first, then the snapshot's).
inline constexpr int32_t kPassedFd = -2;

struct ImageLayout {
    int32_t id = -1;
    int32_t width = 0, height = 0;
    int32_t stride = 0; // bytes per row
};

struct ScreenMessage {
    Kind kind = Kind::Screen;
    uint32_t serial = 0;   // a new image each time the screen changes size
    ImageLayout image;     // the screen, in device pixels: the program draws here
    ImageLayout snapshot;  // the desktop as it was when the keeper covered it
    int32_t pointer_x = 0; // where the pointer is now, on the image
    int32_t pointer_y = 0;
    uint32_t dpi_milli = 0; // the monitor's dots per inch x 1000; 0 when not known
    uint32_t output = 0;    // which of the keeper's programs this is: 0, 1, ... by monitor
    // 1: the image holds nothing yet (zero), and the screen shows the
    // snapshot in every row of it that no Present has named.
    uint32_t shows_snapshot = 0;
};

enum class InputKind : uint32_t { KeyDown = 1, KeyUp, Motion, ButtonDown, ButtonUp };

struct InputMessage {
    Kind kind = Kind::Input;
    InputKind input = InputKind::Motion;
    int32_t x = 0, y = 0; // the pointer, on the image
    uint32_t button = 0;  // backend::Button
    uint16_t vk = 0;
    uint8_t shift = 0, ctrl = 0, alt = 0;
    char text[3] = {}; // Shift_JIS, zero-terminated
};

struct PresentMessage {
    static constexpr uint32_t kMaxRects = 16;
    Kind kind = Kind::Present;
    uint32_t count = 0;
    int32_t rects[kMaxRects][4] = {}; // left, top, right, bottom on the image
    // Bit i: rectangle i is black, and the image holds nothing written there
    // (zero pages, never touched): the keeper fills it rather than read it.
    // Only over a Screen that said shows_snapshot.
    uint32_t black = 0;
};

// Cursor: value is a backend::PointerShape. Warp: x, y. Ping and Pong:
// value is the serial. ScreenTaken: value is the Screen message's serial. OverSaver: value 1 shown, 0 hidden.
// Guesses: value the wrong passwords in a row, x the milliseconds from now until the prompt may come again.
// Beep and Released: nothing.
struct SmallMessage {
    Kind kind = Kind::Beep;
    uint32_t value = 0;
    int32_t x = 0, y = 0;
};

// Whatever one packet held, checked: its size fits its kind, the kind is
// one that this side receives, every field is in range.
struct Message {
    Kind kind = Kind::Ping;
    union {
        ScreenMessage screen;
        InputMessage input;
        PresentMessage present;
        SmallMessage small;
    };
    // A Screen message's memory files, in the order of its layouts that
    // name kPassedFd; the receiver owns them.
    UniqueFd files[2];
    Message() : small() {}
};

enum class Received { Message, Nothing, Gone };

// Sending: false when the packet could not go (the peer is gone). The
// keeper's sends never wait (a program that cannot keep up loses input,
// never the keeper its sleep); the program's wait for room, for the keeper
// must hear them.
// files: the descriptors of the layouts that name kPassedFd, in order.
bool send_screen(int fd, const ScreenMessage& m, std::span<const int> files = {});
bool send_input(int fd, const InputMessage& m);
bool send_ping(int fd, uint32_t serial);
// black: bit i for rects[i] (at most 32 of them).
bool send_present(int fd, std::span<const Rect> rects, uint32_t black = 0);
bool send_cursor(int fd, backend::PointerShape shape);
bool send_warp(int fd, Point p);
bool send_beep(int fd);
bool send_released(int fd);
bool send_over_saver(int fd, bool shown);
// The program's sends wait; the keeper's do not.
bool send_guesses(int fd, uint32_t wrong_in_a_row, int32_t ms_until_prompt, bool wait);
inline constexpr int32_t kLongestGuessDelayMs = 30 * 60 * 1000;
bool send_pong(int fd, uint32_t serial);
bool send_screen_taken(int fd, uint32_t serial);

// Receiving one packet without waiting. Gone also for a packet that is not
// a whole, valid message of the other side's: a peer that talks nonsense is
// treated as one that went.
Received receive_from_keeper(int fd, Message& out);
Received receive_from_program(int fd, Message& out);
// Up to out.size() packets (at most 16) in one call: how many were read,
// none when none waits. gone is set for a peer that went or talked nonsense
// (the valid packets before that count).
size_t receive_many_from_keeper(int fd, std::span<Message> out, bool& gone);
size_t receive_many_from_program(int fd, std::span<Message> out, bool& gone);

// The variable's text for fd, and the descriptor it names: only digits, a
// descriptor that is open and a packet socket, whose peer is the process
// expected_peer (the program's parent). None otherwise, with why.
std::string variable_text(int fd);
std::optional<int> fd_from_variable(const char* text, int expected_peer, std::string& why);

// The key information of an input message, and back.
backend::KeyInfo key_of(const InputMessage& m);
void set_key(InputMessage& m, const backend::KeyInfo& k);

} // namespace pelorin::link
