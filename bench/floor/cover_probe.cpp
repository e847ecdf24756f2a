// When a locker has covered the screen and holds both grabs, seen from
// outside and the same way for every locker: it starts the locker itself,
// and watches the root without grabbing anything (a probe that grabbed
// would make the locker's own grabs fail and wait). The cover is the first
// screen-sized window mapped on the root or in the composite overlay; the
// grabs show as the server's crossing and focus events of mode NotifyGrab,
// which it sends to the root when another client grabs the pointer or the
// keyboard there. The loop makes no round trip of its own, which would
// read the events behind it late when the server is busy: each event is
// timed as it is read, the windows' sizes come from their CreateNotify, and
// whether a screen-sized window was InputOnly is asked once at the end.
//
//   cover_probe COMMAND ARGS...
// Prints: covered <ms> grabbed <ms> (from the exec), and leaves COMMAND
// running; its pid on the first line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 2;
    const Window root = DefaultRootWindow(dpy);
    const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    XSelectInput(dpy, root, SubstructureNotifyMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask);
    // The pointer in a window of the probe's own, which a grab on the root
    // takes it out of, whether the locker maps its cover first or grabs
    // first; the keyboard's focus on the root.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = EnterWindowMask | LeaveWindowMask;
    const Window under = XCreateWindow(dpy, root, 0, 0, sw, sh, 0, 0, InputOnly, CopyFromParent,
                                       CWOverrideRedirect | CWEventMask, &a);
    XMapRaised(dpy, under);
    XWarpPointer(dpy, None, under, 0, 0, 0, 0, sw / 2, sh / 2);
    XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    std::printf("pid %d\n", pid);
    std::fflush(stdout);
    struct Mapped {
        Window window;
        double at;
    };
    std::vector<Window> screen_sized;
    std::vector<Mapped> candidates;
    double pointer = -1, keyboard = -1;
    const auto give_up = t0 + std::chrono::seconds(5);
    while ((candidates.empty() || pointer < 0 || keyboard < 0) && Clock::now() < give_up) {
        if (!XPending(dpy)) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        const double at = ms(t0);
        switch (e.type) {
        case CreateNotify:
            if (e.xcreatewindow.window != under && e.xcreatewindow.width >= sw &&
                e.xcreatewindow.height >= sh) {
                screen_sized.push_back(e.xcreatewindow.window);
                // The overlay's children are the cover too.
                XSelectInput(dpy, e.xcreatewindow.window, SubstructureNotifyMask);
            }
            break;
        case MapNotify:
            for (Window w : screen_sized)
                if (w == e.xmap.window) candidates.push_back({w, at});
            break;
        case EnterNotify:
        case LeaveNotify:
            if (pointer < 0 && e.xcrossing.mode == NotifyGrab) pointer = at;
            break;
        case FocusIn:
        case FocusOut:
            if (keyboard < 0 && e.xfocus.mode == NotifyGrab) keyboard = at;
            break;
        default: break;
        }
    }
    // The first screen-sized window mapped that shows: InputOutput, or gone
    // already (a locker may replace its first cover).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    double covered = -1;
    for (const Mapped& m : candidates) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, m.window, &a) && a.c_class == InputOnly) continue;
        covered = m.at;
        break;
    }
    const double grabbed = pointer < 0 || keyboard < 0 ? -1 : (pointer > keyboard ? pointer : keyboard);
    std::printf("covered %.1f ms grabbed %.1f ms (pointer %.1f, keyboard %.1f)\n", covered, grabbed, pointer,
                keyboard);
    XCloseDisplay(dpy);
    return 0;
}
