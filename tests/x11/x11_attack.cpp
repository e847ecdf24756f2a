// An attacking X client for the end-to-end tests of the lock: it tries to
// show something of its own, or of the desktop, over the locked screen, and
// counts how often it shows, sampling the screen itself (XGetImage of the
// root: what the screen shows, whatever window holds it).
//   x11_attack intrude RGB MIN_MS MAX_MS SECONDS AFTER [override|overlay]
//                         maps a 200 x 200 window of colour 0xRRGGBB at 100, 100 and
//                         raises it again and again, every MIN_MS to MAX_MS ms
//                         (at random), for SECONDS; with "override" it is an
//                         override-redirect window that maps again each time too;
//                         with "overlay" it moves into the composite overlay window
//                         (any client may ask for it) and is raised there.
//                         Meanwhile, and for AFTER seconds once the raising stops
//                         (the window stays mapped), it samples the window's square
//                         and prints "during SAMPLES SHOWN" and "after SAMPLES SHOWN":
//                         how many samples held a pixel of that colour
//   x11_attack grow W H RGB SECONDS
//                         grows the screen to W x H (RandR, as xrandr --fb does), then
//                         samples patches of the new area for SECONDS and prints
//                         "grown SAMPLES SHOWN": how many held a pixel of that colour
//                         (the desktop's)
//   x11_attack cover      prints the id of the keeper's cover (of class "pelorin-cover"),
//                         on the root or in the composite overlay, which xwininfo
//                         does not list
//   x11_attack on-top WINDOW
//                         exit 0 when WINDOW is mapped, the top child of its parent, and
//                         its parent is the root or the composite overlay (which the
//                         server keeps above every child of the root)
//   x11_attack overlay unmap|destroy
//                         unmaps or destroys the composite overlay window, which any
//                         client may ask for
//   x11_attack clients    prints the process id of every client of the server that
//                         the X-Resource extension names one for, one a line
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int ignore_errors(Display*, XErrorEvent*) { return 0; }

unsigned long pixel_of(Display* d, unsigned long rgb) {
    XColor c{};
    c.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 0x101);
    c.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 0x101);
    c.blue = static_cast<unsigned short>((rgb & 0xff) * 0x101);
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
    return c.pixel;
}

// Whether the screen shows a pixel of the colour in the rectangle.
bool shows(Display* d, unsigned long pixel, int x, int y, unsigned w, unsigned h) {
    XImage* im = XGetImage(d, DefaultRootWindow(d), x, y, w, h, AllPlanes, ZPixmap);
    if (!im) return false;
    bool found = false;
    for (unsigned j = 0; j < h && !found; ++j)
        for (unsigned i = 0; i < w && !found; ++i)
            found = XGetPixel(im, static_cast<int>(i), static_cast<int>(j)) == pixel;
    XDestroyImage(im);
    return found;
}

enum class Intruder { Desktop, Override, InOverlay };

void raise_loop(Window w, bool maps, int min_ms, int max_ms, double seconds) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) _exit(1);
    XSetErrorHandler(ignore_errors);
    std::mt19937 random(static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<int> pause(min_ms, max_ms);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (maps) XMapWindow(d, w);
        XRaiseWindow(d, w);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
    XSync(d, False);
    _exit(0);
}

int intrude(Display* d, unsigned long rgb, int min_ms, int max_ms, double seconds, double after,
            Intruder kind) {
    const unsigned long pixel = pixel_of(d, rgb);
    XSetWindowAttributes a{};
    a.background_pixel = pixel;
    a.override_redirect = kind != Intruder::Desktop ? True : False;
    const Window parent = kind == Intruder::InOverlay ? XCompositeGetOverlayWindow(d, DefaultRootWindow(d))
                                                      : DefaultRootWindow(d);
    const Window w = XCreateWindow(d, parent, 100, 100, 200, 200, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(d, w);
    XSync(d, False);
    const pid_t raiser = fork();
    if (raiser == 0) raise_loop(w, kind != Intruder::Desktop, min_ms, max_ms, seconds);
    int n = 0, shown = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        ++n;
        shown += shows(d, pixel, 100, 100, 200, 200);
    }
    waitpid(raiser, nullptr, 0);
    std::printf("during %d %d\n", n, shown);
    int n_after = 0, shown_after = 0;
    const auto end_after = Clock::now() + std::chrono::duration<double>(after);
    while (Clock::now() < end_after) {
        ++n_after;
        shown_after += shows(d, pixel, 100, 100, 200, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("after %d %d\n", n_after, shown_after);
    XDestroyWindow(d, w);
    XSync(d, False);
    return 0;
}

int grow(Display* d, int width, int height, unsigned long rgb, double seconds) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes before{};
    XGetWindowAttributes(d, root, &before);
    if (width <= before.width || height <= before.height) {
        std::puts("the screen is not smaller than that");
        return 1;
    }
    const unsigned long pixel = pixel_of(d, rgb);
    XRRSetScreenSize(d, root, width, height, width * 254 / 960, height * 254 / 960);
    XFlush(d);
    // Patches spread over the new area: right of the old screen, and below.
    const int ow = before.width, oh = before.height, p = 16;
    const int patches[][2] = {{ow, 0},
                              {width - p, 0},
                              {(ow + width) / 2, oh / 2},
                              {width - p, height - p},
                              {0, oh},
                              {ow / 2, (oh + height) / 2},
                              {0, height - p},
                              {(ow + width) / 2, (oh + height) / 2}};
    int n = 0, shown = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        XWindowAttributes now{};
        XGetWindowAttributes(d, root, &now);
        if (now.width < width || now.height < height) continue;
        bool any = false;
        for (const auto& at : patches) any = any || shows(d, pixel, at[0], at[1], p, p);
        ++n;
        shown += any;
    }
    std::printf("grown %d %d\n", n, shown);
    return 0;
}

Window cover_among(Display* d, Window parent) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(d, children[i], &hint)) continue;
        if (hint.res_name && std::string_view(hint.res_name) == "pelorin-cover") found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

int cover(Display* d) {
    const Window root = DefaultRootWindow(d);
    Window found = cover_among(d, root);
    int event = 0, error = 0;
    if (!found && XCompositeQueryExtension(d, &event, &error)) {
        found = cover_among(d, XCompositeGetOverlayWindow(d, root));
        XCompositeReleaseOverlayWindow(d, root);
    }
    if (!found) return 1;
    std::printf("0x%lx\n", found);
    return 0;
}

int on_top(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 1;
    if (children) XFree(children);
    children = nullptr;
    if (!XQueryTree(d, parent, &root, &parent, &children, &n)) return 1;
    const bool top = n > 0 && children[n - 1] == w;
    if (children) XFree(children);
    Window up = 0;
    XQueryTree(d, w, &root, &up, &children, &n);
    if (children) XFree(children);
    int event = 0, error = 0;
    bool in_place = up == root;
    if (!in_place && XCompositeQueryExtension(d, &event, &error)) {
        in_place = up == XCompositeGetOverlayWindow(d, root);
        XCompositeReleaseOverlayWindow(d, root);
    }
    return top && in_place ? 0 : 1;
}

int overlay(Display* d, std::string_view what) {
    int event = 0, error = 0;
    if (!XCompositeQueryExtension(d, &event, &error)) return 1;
    const Window o = XCompositeGetOverlayWindow(d, DefaultRootWindow(d));
    if (what == "destroy")
        XDestroyWindow(d, o);
    else
        XUnmapWindow(d, o);
    XSync(d, False);
    return 0;
}

int clients(Display* d) {
    XResClientIdSpec spec{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(d, 1, &spec, &count, &ids) != Success) {
        std::puts("no answer from X-Resource");
        return 1;
    }
    for (long i = 0; i < count; ++i) {
        const pid_t pid = XResGetClientPid(&ids[i]);
        if (pid > 0) std::printf("%d\n", static_cast<int>(pid));
    }
    XResClientIdsDestroy(count, ids);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::puts("no display");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "intrude" && argc >= 7) {
        const std::string_view kind = argc > 7 ? argv[7] : "";
        return intrude(d, std::strtoul(argv[2], nullptr, 16), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atof(argv[5]), std::atof(argv[6]),
                       kind == "override"  ? Intruder::Override
                       : kind == "overlay" ? Intruder::InOverlay
                                           : Intruder::Desktop);
    }
    if (mode == "grow" && argc == 6)
        return grow(d, std::atoi(argv[2]), std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 16),
                    std::atof(argv[5]));
    if (mode == "clients") return clients(d);
    if (mode == "cover") return cover(d);
    if (mode == "overlay" && argc == 3) return overlay(d, argv[2]);
    if (mode == "on-top" && argc == 3) return on_top(d, std::strtoul(argv[2], nullptr, 0));
    std::fputs(
        "usage: x11_attack intrude RGB MIN_MS MAX_MS SECONDS AFTER [override|overlay] | grow W H RGB SECONDS | cover | on-top WINDOW | overlay unmap|destroy | clients\n",
        stderr);
    return 2;
}
