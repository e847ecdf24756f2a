// A small X client for the end-to-end tests: tries or holds a keyboard grab,
// or makes a window for the saver to draw into.
//   x11_probe try-grab            exit 0 when a keyboard grab succeeded, 1 when refused
//   x11_probe hold-grab SECONDS   holds a keyboard grab, prints "held" once it has it
//   x11_probe window W H [PW PH [gone]]
//                                 maps a grey W x H window, prints its id, waits; with PW PH
//                                 it carries a PW x PH screenshot in _SCREENSAVER_SCREENSHOT,
//                                 as xscreensaver leaves one (quadrants red, green, blue,
//                                 yellow), freed at once with "gone"
//   x11_probe coloured-window RGB W H
//                                 the same in the colour 0xRRGGBB
//   x11_probe close WINDOW        asks WINDOW to close as a window manager does
//   x11_probe lower WINDOW        puts WINDOW at the bottom of the stack
//   x11_probe destroy WINDOW      destroys WINDOW, which any client may do to any window
//   x11_probe send-root-size W H  tells every client that watches the root's structure, with
//                                 XSendEvent, that the screen is now W x H (a forged
//                                 ConfigureNotify of the root; the screen stays as it is)
//   x11_probe hide-inside WINDOW  moves WINDOW into an unmapped window of the probe's own
//                                 (XReparentWindow, which any client may do to any window),
//                                 where it shows nowhere
//   x11_probe send-keys WINDOW TEXT [owner]
//                                 sends WINDOW a press and release of each character of
//                                 TEXT, then of Return, with XSendEvent: keys any client
//                                 can forge; with "owner", with no event mask, which the
//                                 server delivers to the client that made WINDOW whatever
//                                 it selected
//   x11_probe send-click WINDOW X Y
//                                 the same with a press and release of the left button at
//                                 X, Y in WINDOW
//   x11_probe bells SECONDS       prints "listening", "rang" for each bell, then how many
//                                 times it rang before the probe's own mark (below) or
//                                 SECONDS passed
//   x11_probe ring-mark           rings the bell under a name of the tests' own, which the
//                                 server reports behind every bell rung before it
//   x11_probe log-input W H       maps a W x H window at 0, 0 that takes the focus, prints its
//                                 id, then a line for every key and button event it gets
//                                 ("key"/"button" and how: "real" or "forged"); a desktop
//                                 window behind the saver that must get none
//   x11_probe checks W H          maps a W x H window at 0, 0 of 16 x 16 cells in the 16
//                                 standard colours, which every display format shows exactly
//   x11_probe cursor [arrow]      prints what the pointer shows (XFixes): "hidden", or its
//                                 size, hot spot and a digest of its pixels; with "arrow",
//                                 what the standard arrow (left_ptr) shows, for comparing
//   x11_probe kill-client WINDOW [SECONDS]
//                                 ends the connection of the client that owns WINDOW
//                                 (XKillClient, which any client may call); with SECONDS, also
//                                 that of the next client to connect in its place, as soon as
//                                 it has its first resource, within SECONDS; prints "killed"
//                                 for each
//   x11_probe composited          exit 0 while a compositing manager holds the screen's
//                                 selection (_NET_WM_CM_S0), 1 otherwise
//   x11_probe changes COUNT SECONDS
//                                 waits until the screen has changed COUNT times, each
//                                 change a new frame; exit 0 then, 1 when SECONDS passed first,
//                                 printing how many it saw
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace {

int try_grab(Display* d) {
    const int status =
        XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(d, CurrentTime);
        XSync(d, False);
        std::puts("grabbed");
        return 0;
    }
    std::printf("refused %d\n", status);
    return 1;
}

int hold_grab(Display* d, int seconds) {
    if (XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess) {
        std::puts("could not grab");
        return 1;
    }
    XSync(d, False);
    std::puts("held");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

// A pixmap of four coloured quadrants, named on the window as xscreensaver names its screenshot.
void put_screenshot(Display* d, Window win, int w, int h, bool gone) {
    const int s = DefaultScreen(d);
    Pixmap p = XCreatePixmap(d, win, w, h, DefaultDepth(d, s));
    const GC gc = XCreateGC(d, p, 0, nullptr);
    const unsigned long colours[] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};
    for (int q = 0; q < 4; ++q) {
        XSetForeground(d, gc, colours[q]);
        XFillRectangle(d, p, gc, (q % 2) * (w / 2), (q / 2) * (h / 2), w - w / 2, h - h / 2);
    }
    XFreeGC(d, gc);
    const Atom property = XInternAtom(d, "_SCREENSAVER_SCREENSHOT", False);
    XChangeProperty(d, win, property, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&p),
                    1);
    if (gone) XFreePixmap(d, p);
}

int window(Display* d, int w, int h, int pw, int ph, bool gone, unsigned long rgb = 0x808080) {
    const int s = DefaultScreen(d);
    const Window win = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, w, h, 0, 0, rgb);
    if (pw > 0 && ph > 0) put_screenshot(d, win, pw, ph, gone);
    XSelectInput(d, win, StructureNotifyMask);
    XMapWindow(d, win);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    std::printf("0x%lx\n", win);
    std::fflush(stdout);
    for (XEvent e;;) XNextEvent(d, &e);
}

int close_window(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
}

int checks(Display* d, int w, int h) {
    const int s = DefaultScreen(d);
    const unsigned long colours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    XSetWindowAttributes a{};
    a.event_mask = ExposureMask | StructureNotifyMask;
    Window win = XCreateWindow(d, RootWindow(d, s), 0, 0, w, h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask, &a);
    const GC gc = XCreateGC(d, win, 0, nullptr);
    XMapRaised(d, win);
    bool said = false;
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type != Expose || e.xexpose.count != 0) continue;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                XSetForeground(d, gc, colours[(row + col) % 16]);
                XFillRectangle(d, win, gc, col * w / 16, row * h / 16, (col + 1) * w / 16 - col * w / 16,
                               (row + 1) * h / 16 - row * h / 16);
            }
        }
        XSync(d, False);
        if (!said) std::printf("0x%lx\n", win);
        said = true;
        std::fflush(stdout);
    }
}

int log_input(Display* d, int w, int h) {
    const int s = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.background_pixel = 0x808080;
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    Window win = XCreateWindow(d, RootWindow(d, s), 0, 0, w, h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &a);
    XMapRaised(d, win);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    XSetInputFocus(d, win, RevertToParent, CurrentTime);
    XSync(d, False);
    std::printf("0x%lx\n", win);
    std::fflush(stdout);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        const char* how = e.xany.send_event ? "forged" : "real";
        if (e.type == KeyPress || e.type == KeyRelease) std::printf("key %s\n", how);
        if (e.type == ButtonPress || e.type == ButtonRelease) std::printf("button %s\n", how);
        std::fflush(stdout);
    }
}

// The name of the bell that ends a count: the server reports bells in the
// order it rang them, so every bell rung before the mark was counted.
Atom bell_mark(Display* d) { return XInternAtom(d, "PELORIN_TEST_BELL_MARK", False); }

int ring_mark(Display* d) {
    XkbBell(d, None, 0, bell_mark(d));
    XSync(d, False);
    return 0;
}

// The server tells of each bell that any client rings through XKB.
int count_bells(Display* d, int seconds) {
    int event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, nullptr, &event_base, &error_base, &major, &minor)) {
        std::puts("no XKB");
        return 1;
    }
    XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(d, False);
    std::puts("listening");
    std::fflush(stdout);
    const Atom mark = bell_mark(d);
    int bells = 0;
    bool marked = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!marked && std::chrono::steady_clock::now() < end) {
        while (!marked && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != event_base || reinterpret_cast<XkbAnyEvent&>(e).xkb_type != XkbBellNotify) continue;
            if (reinterpret_cast<XkbBellNotifyEvent&>(e).name == mark)
                marked = true;
            else {
                ++bells;
                std::puts("rang");
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("%d\n", bells);
    return 0;
}

// The pointer's image as "W H XHOT YHOT DIGEST", or "hidden" when no pixel shows.
int print_cursor(Display* d) {
    XFixesCursorImage* img = XFixesGetCursorImage(d);
    if (!img) {
        std::puts("unknown");
        return 1;
    }
    unsigned long digest = 5381, shown = 0;
    for (int i = 0; i < img->width * img->height; ++i) {
        const unsigned long argb = img->pixels[i] & 0xFFFFFFFFul;
        digest = digest * 33 + argb;
        shown += (argb >> 24) != 0;
    }
    if (shown == 0)
        std::puts("hidden");
    else
        std::printf("%d %d %d %d %lx\n", img->width, img->height, img->xhot, img->yhot,
                    digest & 0xFFFFFFFFul);
    XFree(img);
    return 0;
}

// What the standard arrow looks like on this server: a small window of ours
// that shows it, under the pointer for the moment.
int print_arrow(Display* d) {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.cursor = XCreateFontCursor(d, XC_left_ptr);
    const Window w = XCreateWindow(d, root, x - 5, y - 5, 11, 11, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWOverrideRedirect | CWCursor, &a);
    XMapRaised(d, w);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int status = print_cursor(d);
    XDestroyWindow(d, w);
    XSync(d, False);
    return status;
}

int lower(Display* d, Window w) {
    XLowerWindow(d, w);
    XSync(d, False);
    return 0;
}

int destroy(Display* d, Window w) {
    XDestroyWindow(d, w);
    XSync(d, False);
    return 0;
}

int send_root_size(Display* d, int w, int h) {
    XEvent e{};
    XConfigureEvent& c = e.xconfigure;
    c.type = ConfigureNotify;
    c.display = d;
    c.event = c.window = DefaultRootWindow(d);
    c.width = w;
    c.height = h;
    XSendEvent(d, DefaultRootWindow(d), False, StructureNotifyMask, &e);
    XSync(d, False);
    return 0;
}

int hide_inside(Display* d, Window w) {
    const Window box = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XReparentWindow(d, w, box, 0, 0);
    XSync(d, False);
    std::puts("hidden");
    std::fflush(stdout);
    // The box, and what is still in it, goes with the probe's connection.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

void send_key(Display* d, Window w, KeySym sym, bool to_owner) {
    XKeyEvent k{};
    k.display = d;
    k.window = w;
    k.root = DefaultRootWindow(d);
    k.subwindow = None;
    k.time = CurrentTime;
    k.same_screen = True;
    k.keycode = XKeysymToKeycode(d, sym);
    for (int type : {KeyPress, KeyRelease}) {
        k.type = type;
        XEvent e{};
        e.xkey = k;
        if (to_owner)
            XSendEvent(d, w, False, NoEventMask, &e);
        else
            XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
}

int send_keys(Display* d, Window w, const char* text, bool to_owner) {
    for (const char* c = text; *c; ++c) {
        const char name[2] = {*c, 0};
        send_key(d, w, XStringToKeysym(name), to_owner);
    }
    send_key(d, w, XK_Return, to_owner);
    XSync(d, False);
    return 0;
}

int send_click(Display* d, Window w, int x, int y) {
    XButtonEvent b{};
    b.display = d;
    b.window = w;
    b.root = DefaultRootWindow(d);
    b.time = CurrentTime;
    b.x = b.x_root = x;
    b.y = b.y_root = y;
    b.button = Button1;
    b.same_screen = True;
    for (int type : {ButtonPress, ButtonRelease}) {
        b.type = type;
        XEvent e{};
        e.xbutton = b;
        XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync(d, False);
    return 0;
}

bool g_request_failed = false;
int note_error(Display*, XErrorEvent*) {
    g_request_failed = true;
    return 0;
}

bool kill_owner(Display* d, XID id) {
    g_request_failed = false;
    XKillClient(d, id);
    XSync(d, False);
    return !g_request_failed;
}

// A client's resources share the bits above these (the server's default
// of 256 clients); its first, Xlib's default GC, is made as it connects.
constexpr XID kResourceBits = 0x1fffff;

int kill_client(Display* d, Window w, int seconds) {
    XSetErrorHandler(note_error);
    if (!kill_owner(d, w)) return 1;
    std::puts("killed");
    std::fflush(stdout);
    if (seconds <= 0) return 0;
    const XID base = w & ~kResourceBits;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (kill_owner(d, base)) {
            std::puts("killed");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 1;
}

// The whole screen read again and again: through shared memory where the
// server offers it, so that a 4K screen costs the server a copy and not a
// trip through the socket, which a loaded test machine cannot spare.
class ScreenReader {
public:
    explicit ScreenReader(Display* d) : d_(d) {
        const int s = DefaultScreen(d);
        width_ = DisplayWidth(d, s);
        height_ = DisplayHeight(d, s);
        if (!XShmQueryExtension(d)) return;
        img_ = XShmCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, nullptr, &info_, width_,
                               height_);
        if (!img_) return;
        info_.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(img_->bytes_per_line) * height_, IPC_CREAT | 0600);
        info_.shmaddr = img_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        const bool attached = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &info_);
        XSync(d, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            img_->data = nullptr;
            XDestroyImage(img_);
            img_ = nullptr;
        }
    }
    ~ScreenReader() {
        if (!img_) return;
        XShmDetach(d_, &info_);
        img_->data = nullptr;
        XDestroyImage(img_);
        shmdt(info_.shmaddr);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // A digest of the screen's pixels now.
    unsigned long digest() {
        const Window root = DefaultRootWindow(d_);
        if (img_ && XShmGetImage(d_, root, img_, 0, 0, AllPlanes)) return digest_of(img_);
        XImage* img = XGetImage(d_, root, 0, 0, width_, height_, AllPlanes, ZPixmap);
        if (!img) return 0;
        const unsigned long digest = digest_of(img);
        XDestroyImage(img);
        return digest;
    }

private:
    static unsigned long digest_of(const XImage* img) {
        unsigned long digest = 5381;
        const size_t bytes = static_cast<size_t>(img->bytes_per_line) * img->height;
        for (size_t i = 0; i + sizeof(unsigned long) <= bytes; i += sizeof(unsigned long)) {
            unsigned long word = 0;
            std::memcpy(&word, img->data + i, sizeof word);
            digest = digest * 33 + word;
        }
        return digest;
    }

    Display* d_;
    int width_ = 0, height_ = 0;
    XImage* img_ = nullptr;
    XShmSegmentInfo info_{};
};

int composited(Display* d) {
    const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
    return XGetSelectionOwner(d, selection) == None;
}

int count_changes(Display* d, int count, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    ScreenReader screen(d);
    unsigned long last = screen.digest();
    int seen = 0;
    while (seen < count && std::chrono::steady_clock::now() < end) {
        // A frame comes every 50 ms: four looks at each are enough.
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        const unsigned long now = screen.digest();
        if (now != last) ++seen;
        last = now;
    }
    std::printf("%d\n", seen);
    return seen < count;
}

Window window_arg(const char* s) { return static_cast<Window>(std::strtoul(s, nullptr, 0)); }

} // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fputs("x11_probe: no display\n", stderr);
        return 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "try-grab") == 0) return try_grab(d);
    if (argc >= 3 && std::strcmp(argv[1], "hold-grab") == 0) return hold_grab(d, std::atoi(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "window") == 0)
        return window(d, std::atoi(argv[2]), std::atoi(argv[3]), argc >= 6 ? std::atoi(argv[4]) : 0,
                      argc >= 6 ? std::atoi(argv[5]) : 0, argc >= 7 && std::strcmp(argv[6], "gone") == 0);
    if (argc >= 5 && std::strcmp(argv[1], "coloured-window") == 0)
        return window(d, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0, false,
                      std::strtoul(argv[2], nullptr, 0));
    if (argc >= 3 && std::strcmp(argv[1], "close") == 0) return close_window(d, window_arg(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "lower") == 0) return lower(d, window_arg(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "destroy") == 0) return destroy(d, window_arg(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "send-root-size") == 0)
        return send_root_size(d, std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "hide-inside") == 0) return hide_inside(d, window_arg(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "send-keys") == 0)
        return send_keys(d, window_arg(argv[2]), argv[3], argc >= 5 && std::strcmp(argv[4], "owner") == 0);
    if (argc >= 5 && std::strcmp(argv[1], "send-click") == 0)
        return send_click(d, window_arg(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc >= 4 && std::strcmp(argv[1], "checks") == 0)
        return checks(d, std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "log-input") == 0)
        return log_input(d, std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "bells") == 0) return count_bells(d, std::atoi(argv[2]));
    if (argc >= 2 && std::strcmp(argv[1], "ring-mark") == 0) return ring_mark(d);
    if (argc >= 2 && std::strcmp(argv[1], "cursor") == 0)
        return argc >= 3 && std::strcmp(argv[2], "arrow") == 0 ? print_arrow(d) : print_cursor(d);
    if (argc >= 3 && std::strcmp(argv[1], "kill-client") == 0)
        return kill_client(d, window_arg(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 0);
    if (argc >= 2 && std::strcmp(argv[1], "composited") == 0) return composited(d);
    if (argc >= 4 && std::strcmp(argv[1], "changes") == 0)
        return count_changes(d, std::atoi(argv[2]), std::atoi(argv[3]));
    std::fputs(
        "usage: x11_probe try-grab | hold-grab SECONDS | window W H [PW PH [gone]] |"
        " coloured-window RGB W H | close WINDOW | lower WINDOW | destroy WINDOW | hide-inside WINDOW | send-root-size W H | send-keys WINDOW TEXT [owner] |"
        " send-click WINDOW X Y | bells SECONDS | ring-mark | cursor [arrow] | kill-client WINDOW [SECONDS] | composited | changes COUNT SECONDS\n",
        stderr);
    return 2;
}
