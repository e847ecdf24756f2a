// What a display backend gives the platform core: surfaces for top-level
// windows, presentation of changed rectangles, the screen's pixels, the
// cursor, raw input and time. All window-system meaning lives above this.
// Everything here is in device pixels: the platform core scales its logical
// pixels to them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/core/geometry.h"
#include "platform/core/guess_record.h"
#include "platform/core/surface.h"

namespace pelorin::backend {

enum class Button : uint8_t { Left, Right, Middle };

// What the pointer shows over the program's windows: one of the system
// cursors of Windows 3.1, or nothing.
enum class PointerShape : uint8_t { Hidden, Arrow, IBeam, Wait };

struct KeyInfo {
    uint16_t vk = 0; // Windows virtual-key code
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    char text[3] = {}; // the Shift_JIS bytes this key types, if any
};

class TopLevel;

// Why the program is asked to end from outside.
enum class Ending : uint8_t {
    Close,     // SIGTERM (a service manager, xscreensaver), or the embedding window went
    Interrupt, // SIGINT
    Hangup,    // SIGHUP: the terminal it was started from closed
};

struct RawEvent {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        Motion,     // pos: new cursor position on the screen
        ButtonDown, // pos, button
        ButtonUp,
        FocusLost,     // the program lost the keyboard to another client
        FocusGained,   // target: the window manager gave that window the keyboard
        Expose,        // target, rect (surface coordinates) must be repainted
        ScreenResized, // size
        CloseRequest,  // target: the window manager asks to close it
        Moved,         // target, pos: the window manager moved it (screen position)
        Terminate,     // ending: something outside asks the program to end
    };
    Kind kind = Kind::Motion;
    TopLevel* target = nullptr;
    Point pos;
    Button button = Button::Left;
    KeyInfo key;
    Rect rect;
    Size size;
    Ending ending = Ending::Close;
};

// The part a top-level window plays; the platform's lock policy
// (platform/user/lock.cpp) decides it.
enum class Role : uint8_t {
    Saver,     // the full-screen topmost saver window
    OverSaver, // a window over the running saver (its password prompt and notice): placed
               // and stacked by the platform alone, and kept above the saver
    Popup,     // any other top-level window (dialogs, message boxes)
};

// How far the backend keeps the keyboard and the pointer from every other
// program.
enum class InputHold : uint8_t {
    Held,       // for the program alone
    HeldByHost, // the screen saver the program draws for holds them; the program holds nothing
    XOnly,      // from the other X clients only (under Wayland: not from native windows)
    Refused,    // not held
};

// What a new top-level window is: its role, place, title and owner.
struct TopLevelAttributes {
    Role role = Role::Popup;
    Rect rect; // screen coordinates, frame included
    std::string title_utf8;
    bool managed = false;          // an ordinary desktop window with a caption
    TopLevel* owner = nullptr;     // transient-for
    bool owner_is_foreign = false; // owned by a window outside the program
};

class TopLevel {
public:
    virtual ~TopLevel() = default;
    virtual Surface& surface() = 0;
    // Sends the changed rectangles (surface coordinates) to the display.
    virtual void present(std::span<const Rect> rects) = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void move(const Rect& screen_rect) = 0;
    virtual void set_title(const std::string& utf8) = 0;
    virtual void set_icon(const Surface& /*icon*/) {}
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual Size screen_size() const = 0;
    // A new top-level window whose surface starts with what the screen shows
    // beneath attributes.rect. Null when the window cannot be had (the reason is
    // said on standard error).
    virtual std::unique_ptr<TopLevel> create_toplevel(const TopLevelAttributes& attributes) = 0;
    // Bottom to top: the visible top-level windows, after every change.
    virtual void restack(std::span<TopLevel* const> bottom_to_top) = 0;

    virtual Point cursor_pos() = 0;
    virtual void warp_cursor(Point p) = 0;
    // The warning sound of MessageBeep.
    virtual void beep() {}
    virtual void set_cursor(PointerShape shape) = 0;

    // Milliseconds on the program's clock, starting near 0.
    virtual uint64_t now_ms() = 0;
    // Seconds since 1970 on the same clock.
    virtual int64_t wall_seconds() = 0;

    // Waits for the next raw event, or until deadline (now_ms clock) when one
    // is given. False when the deadline came first.
    virtual bool next_event(std::optional<uint64_t> deadline, RawEvent& out) = 0;

    // The screen's resolution as the desktop sets it, for the automatic
    // display scale; none when it is not known.
    virtual std::optional<double> dots_per_inch() const { return std::nullopt; }

    // Where another instance of the program on the same display is detected.
    virtual std::string instance_key() const = 0;

    // Whether a window manager draws the frames and captions of ordinary
    // windows (then the platform draws none of its own).
    virtual bool decorates_windows() const { return false; }
    // Whether another program's window is active on the desktop (the owner
    // that a dialog opened "for the active window" is transient for).
    virtual bool has_foreign_active_window() { return false; }
    // With hold true: takes the keyboard and the pointer for the program, for
    // as long as the saver runs, whatever other clients do to its windows;
    // Refused says why. With hold false: lets them go.
    virtual InputHold hold_input(bool /*hold*/, std::string& /*why*/) { return InputHold::Held; }
    // The record of wrong passwords changed: where other programs share the
    // lock, they hear of it.
    virtual void share_guesses(const GuessRecord& /*record*/) {}
};

} // namespace pelorin::backend
