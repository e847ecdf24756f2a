// The cover: one override-redirect window over the whole screen, showing a
// copy of the screen that the server made into a pixmap (the desktop as it
// was, which the keeper reads into the program's snapshot) until the program
// presents, then what it presents, with the pointer shape it asks for. It
// holds the keyboard and the pointer on the root for as long as it lives,
// and keeps the focus on itself.
//
// It is as large as the largest screen the server can take, so that a
// screen that grows shows no desktop in its new area, and it repairs every
// exposure by itself: black from the server at once, then the keeper's
// image on the Expose. Where the server offers Composite, it stands in the
// composite overlay window, which the server keeps above every other
// client's windows, override-redirect ones included. A compositing manager draws the screen into that
// overlay, over its children too: while one runs, the cover stands on the root, the top of the windows that
// it composites, and moves when one starts or ends.
#pragma once

#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "platform/keeper/error_trap.h"

namespace pelorin::keeper {

class Cover {
public:
    // The largest side the cover takes, whatever the server says it could.
    static constexpr int kMaxSide = 16384;

    Cover() = default;
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // Maps the cover on the root, above everything, at the screen's size;
    // under a compositing manager the screen is copied first.
    void show(::Display* dpy);
    // After a reply to a later request (the grabs): false, with why, when
    // the server refused the cover.
    bool shown(std::string& why);
    // Once the input is held: the cover grows to the largest screen and
    // moves into the overlay where it shows there (a new window).
    void settle();
    // Paints the copy into the cover, and keeps it there for exposures. Where
    // no compositing manager runs and the server's pixels are the image's
    // words, it makes none: the screen beneath the cover still shows the
    // desktop, which the keeper reads from it into the snapshots and repairs
    // from them (has_copy() false).
    void show_copy();
    bool has_copy() const { return snapshot_ != 0; }
    // The copy is no longer shown nor read: the server lets it go.
    void drop_copy();
    // An exposure before the program presents: the copy where it lies,
    // black (the server's) elsewhere.
    void repair(const XExposeEvent& e);
    // Takes the focus back for the cover.
    void take_focus();
    // A dead saver must not leave the frozen desktop on show.
    void paint_black();
    // Black over area of the cover only (its background, the server's).
    void clear(int x, int y, int width, int height);
    // The pointer's shape over the cover (the grab names none).
    void set_cursor(Cursor cursor);
    // Another client destroyed the cover (any client may destroy any
    // window), or the overlay that held it: a new one takes its place,
    // mapped above everything, showing what the old one showed.
    void remake();
    // A compositing manager started or ended (an event of the selection
    // that it holds): the cover moves to where it shows. True when e was
    // such an event.
    bool on_compositor(const XEvent& e);
    // The screen changed size: a cover smaller than the new screen grows.
    void cover_size(int width, int height);
    // Unmaps and frees everything (also what the destructor does).
    void remove();

    Window window() const { return window_; }
    // The window the cover stands in: the overlay, or the root.
    Window parent() const { return overlay_ ? overlay_ : root_; }
    Window overlay() const { return overlay_; }
    Pixmap snapshot() const { return snapshot_; }
    Cursor hidden_cursor() const { return hidden_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int snapshot_width() const { return snapshot_width_; }
    int snapshot_height() const { return snapshot_height_; }

private:
    bool take_overlay();
    bool compositor_runs() const;
    void watch_compositor();
    void release_overlay();
    void make_window();
    bool make();
    void copy_screen_now();

    ::Display* dpy_ = nullptr;
    Window root_ = 0, overlay_ = 0, window_ = 0;
    Pixmap snapshot_ = 0;
    Cursor hidden_ = 0;
    GC gc_ = nullptr;
    Cursor cursor_ = 0; // what the pointer shows: hidden_ or the program's shape
    // How many times the overlay was asked for: each is released.
    int overlay_refs_ = 0;
    // Open from show until shown: the cover's requests' errors.
    std::optional<ErrorTrap> trap_;
    Atom compositor_selection_ = None;
    int fixes_event_ = -1;
    int width_ = 0, height_ = 0;
    int snapshot_width_ = 0, snapshot_height_ = 0;
};

} // namespace pelorin::keeper
