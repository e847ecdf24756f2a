// A stand-in for the program under the keeper, for the keeper's own tests:
// it fills the screen image with one colour and presents it, answers pings,
// and prints a line for everything it hears. Some keys make it act:
//   A, I, H   ask for the arrow, the I-beam, no pointer    B  a beep
//   W         moves the pointer to 10, 20                  R  paints red
//   M         answers nothing from now on (a hang)          Q  says released and ends with 0
//   Z         ends with 0 without saying released
//   F         presents 500 times, says released and ends with 0 at once
// usage: link_child RRGGBB
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

using namespace pelorin;

namespace {

int g_fd = -1;
uint32_t g_colour = 0;
SharedImage g_image, g_snapshot;

int inherited_descriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        const int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own) ++n;
        }
        closedir(d);
    }
    return n;
}

void paint(uint32_t colour) {
    for (int y = 0; y < g_image.height(); ++y)
        for (int x = 0; x < g_image.width(); ++x) g_image.row(y)[x] = colour;
    const Rect all{0, 0, g_image.width(), g_image.height()};
    link::send_present(g_fd, std::span(&all, 1));
}

void on_screen(const link::ScreenMessage& s) {
    g_image.attach(s.image, false);
    if (s.snapshot.id >= 0) g_snapshot.attach(s.snapshot, true);
    std::printf("screen %d %d snapshot %d %d pointer %d %d dpi %u\n", g_image.width(), g_image.height(),
                g_snapshot.width(), g_snapshot.height(), s.pointer_x, s.pointer_y, s.dpi_milli);
    if (g_snapshot.valid()) std::printf("snapshot-pixel %06x\n", g_snapshot.row(5)[5]);
    if (g_image.valid()) paint(g_colour);
}

// False once it is to answer nothing.
bool on_key(uint16_t vk) {
    switch (vk) {
    case 'A': link::send_cursor(g_fd, backend::PointerShape::Arrow); break;
    case 'I': link::send_cursor(g_fd, backend::PointerShape::IBeam); break;
    case 'H': link::send_cursor(g_fd, backend::PointerShape::Hidden); break;
    case 'B': link::send_beep(g_fd); break;
    case 'W': link::send_warp(g_fd, {10, 20}); break;
    case 'R': paint(0xFF0000); break;
    case 'M': return false;
    case 'Q': link::send_released(g_fd); std::exit(0);
    case 'Z': std::exit(0);
    case 'F':
        for (int i = 0; i < 500; ++i) {
            const Rect r{i % 100, 0, i % 100 + 1, 1};
            link::send_present(g_fd, std::span(&r, 1));
        }
        link::send_released(g_fd);
        std::exit(0);
    default: break;
    }
    return true;
}

void on_input(const link::InputMessage& in) {
    switch (in.input) {
    case link::InputKind::KeyDown: std::printf("key %u %s\n", in.vk, in.text); break;
    case link::InputKind::KeyUp: std::printf("keyup %u\n", in.vk); break;
    case link::InputKind::ButtonDown: std::printf("button down %u %d %d\n", in.button, in.x, in.y); break;
    case link::InputKind::ButtonUp: std::printf("button up %u %d %d\n", in.button, in.x, in.y); break;
    case link::InputKind::Motion: std::printf("motion %d %d\n", in.x, in.y); break;
    }
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    g_colour = argc >= 2 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16)) : 0x336699;
    std::printf("display %s wayland %s descriptors %d\n", std::getenv("DISPLAY") ? "set" : "none",
                std::getenv("WAYLAND_DISPLAY") ? "set" : "none", inherited_descriptors());
    std::string why;
    const auto fd = link::fd_from_variable(std::getenv(link::kVariable), getppid(), why);
    if (!fd) {
        std::printf("no link: %s\n", why.c_str());
        return 3;
    }
    g_fd = *fd;
    bool answering = true;
    for (;;) {
        pollfd p{g_fd, POLLIN, 0};
        if (poll(&p, 1, -1) <= 0) continue;
        link::Message m;
        for (;;) {
            const link::Received got = link::receive_from_keeper(g_fd, m);
            if (got == link::Received::Nothing) break;
            if (got == link::Received::Gone) {
                std::printf("keeper gone\n");
                return 1;
            }
            if (!answering) continue;
            switch (m.kind) {
            case link::Kind::Screen: on_screen(m.screen); break;
            case link::Kind::Ping: link::send_pong(g_fd, m.small.value); break;
            case link::Kind::Input:
                on_input(m.input);
                if (m.input.input == link::InputKind::KeyDown) answering = on_key(m.input.vk);
                break;
            default: break;
            }
        }
    }
}
