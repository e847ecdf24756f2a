// What one present costs from the program's draw to the pixels on the X
// server, under the keeper: started by pelorin-keeper as its child, it
// paints a block of the ball's size into the screen image, presents it, and
// reads one of its pixels back through a connection of its own (the display
// given as its argument, for the keeper hands its children none) until the
// server shows it. Prints the median and the 90th percentile.
//   present_latency DISPLAY [FRAMES]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace pelorin;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlock = 192;

bool wait_screen(int fd, SharedImage& image) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        link::Message m;
        while (link::receive_from_keeper(fd, m) == link::Received::Message)
            if (m.kind == link::Kind::Screen) return image.attach(m.screen.image, false);
    }
}

// Answers the keeper's pings while it waits, so that it is not taken for hung.
void answer_pings(int fd) {
    link::Message m;
    while (link::receive_from_keeper(fd, m) == link::Received::Message)
        if (m.kind == link::Kind::Ping) link::send_pong(fd, m.small.value);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int frames = argc >= 3 ? std::atoi(argv[2]) : 300;
    std::string why;
    const auto fd = link::fd_from_variable(std::getenv(link::kVariable), getppid(), why);
    ::Display* dpy = XOpenDisplay(argv[1]);
    SharedImage image;
    if (!fd || !dpy || !wait_screen(*fd, image)) {
        std::fprintf(stderr, "present_latency: no link, display or image (%s)\n", why.c_str());
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    std::vector<double> us;
    for (int f = 0; f < frames; ++f) {
        const uint32_t colour = (f & 1) ? 0x00C08040u : 0x002060A0u;
        const auto t0 = Clock::now();
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x) image.row(100 + y)[100 + x] = colour;
        const Rect block{100, 100, 100 + kBlock, 100 + kBlock};
        link::send_present(*fd, std::span(&block, 1));
        for (int tries = 0; tries < 100000; ++tries) {
            XImage* px = XGetImage(dpy, root, 100 + kBlock - 1, 100 + kBlock - 1, 1, 1, AllPlanes, ZPixmap);
            const bool shown = px && (XGetPixel(px, 0, 0) & 0xFFFFFF) == colour;
            if (px) XDestroyImage(px);
            if (shown) break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        answer_pings(*fd);
    }
    std::sort(us.begin(), us.end());
    std::printf("one present of a %dx%d block, draw to pixels on the server: median %.0f us, p90 %.0f us "
                "(%d frames)\n",
                kBlock, kBlock, us[us.size() / 2], us[us.size() * 9 / 10], frames);
    link::send_released(*fd);
    XCloseDisplay(dpy);
    return 0;
}
