// The cover: one override-redirect window over the whole screen, showing a
// copy of the screen that the server made into a pixmap (the desktop as it
// was, which the keeper reads into the program's snapshot) until the program
// presents, then what it presents, with the pointer shape it asks for. It
// holds the keyboard and the pointer on the root for as long as it lives,
// and keeps the focus on itself.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace pelorin::keeper {

class Cover {
public:
    Cover() = default;
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // Copies the screen, maps the cover above everything and gives it the
    // focus. False, with why, when the server makes no window.
    bool show(::Display* dpy, std::string& why);
    // Paints the copy into the cover, and keeps it there for exposures.
    void show_copy();
    // Takes the focus back for the cover.
    void take_focus();
    // A dead saver must not leave the frozen desktop on show.
    void paint_black();
    // The program presents into the cover from now on: what an exposure
    // shows until the keeper puts the image there is black, never the
    // frozen desktop.
    void show_image();
    // The pointer's shape over the cover (the grab names none).
    void set_cursor(Cursor cursor);
    // Another client destroyed the cover (any client may destroy any
    // window): a new one takes its place, mapped above everything, showing
    // what the old one showed.
    void remake();
    // The screen changed size: the cover follows.
    void cover_size(int width, int height);
    // Unmaps and frees everything (also what the destructor does).
    void remove();

    Window window() const { return window_; }
    Pixmap snapshot() const { return snapshot_; }
    Cursor hidden_cursor() const { return hidden_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int snapshot_width() const { return snapshot_width_; }
    int snapshot_height() const { return snapshot_height_; }

private:
    ::Display* dpy_ = nullptr;
    Window window_ = 0;
    Pixmap snapshot_ = 0;
    Cursor hidden_ = 0;
    Cursor cursor_ = 0; // what the pointer shows: hidden_ or the program's shape
    int width_ = 0, height_ = 0;
    int snapshot_width_ = 0, snapshot_height_ = 0;
    bool copy_shown_ = false, black_ = false;
};

} // namespace pelorin::keeper
