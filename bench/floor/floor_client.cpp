// The floor for the saver's figures: the least an X client can do to show
// the same moving ball. It covers the screen with one black window, moves a
// 64 x 64 ball square as the falling mode does (a sideways step, gravity,
// a new start above once it has fallen out), and each tick puts from its
// own shared-memory image only the union of the old and the new square.
//
//   floor_client SECONDS     (PELORIN_STATS_T0: the exec's time, for the first draw)
// Prints: first draw <ms>, ticks <n>, bytes per tick <mean>.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/time.h>

namespace {

constexpr int kBall = 64;
constexpr auto kTick = std::chrono::milliseconds(50);

double ms_since_exec() {
    const char* t0 = std::getenv("PELORIN_STATS_T0");
    if (!t0) return -1;
    timeval now{};
    gettimeofday(&now, nullptr);
    return (now.tv_sec + now.tv_usec / 1e6 - std::atof(t0)) * 1000.0;
}

struct Square {
    int x, y;
};

void paint_ball(XImage* img, Square s, unsigned long colour) {
    const int r = kBall / 2;
    for (int y = 0; y < kBall; ++y)
        for (int x = 0; x < kBall; ++x) {
            const int dx = x - r, dy = y - r;
            if (dx * dx + dy * dy <= r * r) XPutPixel(img, s.x + x, s.y + y, colour);
        }
}

void clear_square(XImage* img, Square s) {
    for (int y = 0; y < kBall; ++y)
        for (int x = 0; x < kBall; ++x) XPutPixel(img, s.x + x, s.y + y, 0);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || !XShmQueryExtension(dpy)) return 2;
    const int screen = DefaultScreen(dpy);
    const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
    XSetWindowAttributes a{};
    a.background_pixel = BlackPixel(dpy, screen);
    a.override_redirect = True;
    const Window win = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, w, h, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(dpy, win);
    XShmSegmentInfo info{};
    XImage* img = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap,
                                  nullptr, &info, w, h);
    info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600);
    info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = True;
    XShmAttach(dpy, &info);
    shmctl(info.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    XSetGraphicsExposures(dpy, gc, False);

    Square at{w / 2, 20}, was = at;
    int step_x = -7, gravity = 4, velocity = 0;
    long ticks = 0, bytes = 0;
    double first = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        clear_square(img, was);
        paint_ball(img, at, 0xC0C0C0);
        // The union of the two squares: the new one, and what of the old lies
        // above, below, left or right of it.
        const XRectangle parts[] = {
            {static_cast<short>(at.x), static_cast<short>(at.y), kBall, kBall},
            {static_cast<short>(was.x), static_cast<short>(was.y), kBall,
             static_cast<unsigned short>(std::max(0, std::min(kBall, at.y - was.y)))},
            {static_cast<short>(was.x), static_cast<short>(std::max(was.y, at.y + kBall)), kBall,
             static_cast<unsigned short>(std::max(0, std::min(kBall, was.y + kBall - at.y - kBall)))},
        };
        const int top = std::max(was.y, at.y), bottom = std::min(was.y, at.y) + kBall;
        const int side_h = std::max(0, bottom - top);
        const XRectangle sides[] = {
            {static_cast<short>(was.x), static_cast<short>(top),
             static_cast<unsigned short>(std::max(0, std::min(kBall, at.x - was.x))),
             static_cast<unsigned short>(side_h)},
            {static_cast<short>(std::max(was.x, at.x + kBall)), static_cast<short>(top),
             static_cast<unsigned short>(std::max(0, std::min(kBall, was.x - at.x))),
             static_cast<unsigned short>(side_h)},
        };
        for (const XRectangle* r : {&parts[0], &parts[1], &parts[2], &sides[0], &sides[1]}) {
            if (r->width == 0 || r->height == 0 || (ticks == 0 && r != &parts[0])) continue;
            const int x = std::max(0, static_cast<int>(r->x)), y = std::max(0, static_cast<int>(r->y));
            const int rw = std::min(w, r->x + r->width) - x, rh = std::min(h, r->y + r->height) - y;
            if (rw <= 0 || rh <= 0) continue;
            XShmPutImage(dpy, win, gc, img, x, y, x, y, rw, rh, False);
            bytes += 4L * rw * rh;
        }
        XSync(dpy, False);
        if (first < 0) first = ms_since_exec();
        ++ticks;
        was = at;
        velocity += gravity;
        at.x += step_x;
        at.y += velocity;
        if (at.y > h - kBall || at.x < 0 || at.x > w - kBall) {
            at = {w / 2, 20};
            velocity = 0;
            step_x = -step_x;
        }
        next += kTick;
        std::this_thread::sleep_until(next);
    }
    std::printf("first draw %.1f ms, ticks %ld, bytes per tick %ld\n", first, ticks,
                ticks ? bytes / ticks : 0);
    XCloseDisplay(dpy);
    return 0;
}
