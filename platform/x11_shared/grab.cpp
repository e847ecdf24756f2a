/*
 * Takes the keyboard and the pointer as a pair, with two flags recording which grabs are in hand.
 * take retries only the missing one until both are held or time runs out; set_cursor and release
 * act only on what the flags say is held.
 */
#include "platform/x11_shared/grab.h"

#include <chrono>
#include <thread>

namespace pelorin::x11_shared {

namespace {

// With a try every 20 ms this allows about 50 tries, and the calling thread sleeps between them.
constexpr auto kPatience = std::chrono::seconds(1);
constexpr auto kRetryEvery = std::chrono::milliseconds(20);
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

const char* grab_failure(int status) {
    switch (status) {
    case AlreadyGrabbed: return "another program holds it";
    case GrabFrozen: return "another program has frozen it";
    case GrabNotViewable: return "the window is not viewable";
    case GrabInvalidTime: return "the server refused the time";
    default: return "the server refused";
    }
}

int grab_keyboard(::Display* dpy, Window on) {
    return XGrabKeyboard(dpy, on, False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

int grab_pointer(::Display* dpy, Window on, Cursor cursor) {
    return XGrabPointer(dpy, on, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None, cursor,
                        CurrentTime);
}

} // namespace

bool InputGrab::take(::Display* dpy, Window on, Cursor cursor, std::string& why) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    int kb = GrabSuccess, ptr = GrabSuccess;
    for (;;) {
        // A grab won in an earlier round is kept, so kb and ptr hold the status of the last try of
        // each.
        if (!keyboard_) keyboard_ = (kb = grab_keyboard(dpy, on)) == GrabSuccess;
        if (!pointer_) pointer_ = (ptr = grab_pointer(dpy, on, cursor)) == GrabSuccess;
        if (held()) return true;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(kRetryEvery);
    }
    // Names the keyboard first when both are missing. It must be built before release clears the
    // flags.
    why = !keyboard_ ? std::string("cannot hold the keyboard: ") + grab_failure(kb)
                     : std::string("cannot hold the pointer: ") + grab_failure(ptr);
    // Gives back the one grab that may have succeeded.
    release(dpy);
    return false;
}

void InputGrab::set_cursor(::Display* dpy, Cursor cursor) {
    if (pointer_) XChangeActivePointerGrab(dpy, kPointerEvents, cursor, CurrentTime);
}

void InputGrab::release(::Display* dpy) {
    if (keyboard_) XUngrabKeyboard(dpy, CurrentTime);
    if (pointer_) XUngrabPointer(dpy, CurrentTime);
    // Flushed at once, so that the ungrab does not wait in Xlib's buffer.
    if (keyboard_ || pointer_) XFlush(dpy);
    keyboard_ = pointer_ = false;
}

} // namespace pelorin::x11_shared
