/*
 * Asks the compositor for one picture per output and waits, within a single deadline for them all,
 * until each request has succeeded or failed. Each request is a heap-held Copy that the frame
 * callbacks fill in: the buffer event allocates the memory and starts the copy, and ready or
 * failed ends it. The finished images are handed to the screens after the wait, matched by
 * registry name, because events dispatched meanwhile may change the outputs.
 */
#include "platform/keeper_wayland/desktop_copy.h"

#include <chrono>
#include <cstring>
#include <vector>

#include <poll.h>

#include "platform/keeper_wayland/buffer.h"

namespace pelorin::keeper_wayland {

namespace {

constexpr auto kCopyWithin = std::chrono::seconds(1);

// Into memory of its own: the screen it is for may go while it is made.
struct Copy {
    // Looked up again after the wait, in place of a Screen pointer that could dangle by then.
    uint32_t global = 0; // the output's registry name
    SharedImage snapshot;
    wl_shm* shm = nullptr;
    WlPtr<zwlr_screencopy_frame_v1> frame;
    ShmBuffer buffer;
    bool y_invert = false;
    bool done = false;
};

Copy& of(void* data) { return *static_cast<Copy*>(data); }

// A failure counts as done too, so one bad output does not hold up the wait; the detached snapshot
// is what tells it from a success.
void fail(Copy& c) {
    c.done = true;
    c.snapshot.detach();
}

// The compositor names the layout it copies into: only 32-bit pixels with
// red, green and blue where the link has them, at the image's own stride.
void on_buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t w, uint32_t h,
               uint32_t stride) {
    Copy& c = of(data);
    SharedImage& snap = c.snapshot;
    const bool usable = (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) && w > 0 &&
                        h > 0 && w <= 16384 && h <= 16384;
    // The size is bounded before anything is allocated: 16384 passes, 16385 fails. The snapshot's
    // stride has to equal the compositor's, because both sides address the same rows, and file
    // memory supplies the fd that the shm pool needs.
    if (!usable || !snap.create(static_cast<int>(w), static_cast<int>(h), SharedImage::Memory::File) ||
        static_cast<uint32_t>(snap.stride()) != stride ||
        !c.buffer.create(c.shm, snap.fd(), snap.width(), snap.height(), snap.stride(), format)) {
        fail(c);
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, c.buffer.get());
}

void on_flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    of(data).y_invert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

// Swaps rows from the outside in through one spare row: with height 5 it swaps 0 with 4 and 1 with
// 3, and row 2 stays. An image of one row is left as it is.
void flip_rows(SharedImage& image) {
    std::vector<uint32_t> row(static_cast<size_t>(image.width()));
    const size_t bytes = row.size() * 4;
    for (int top = 0, bottom = image.height() - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), image.row(top), bytes);
        std::memcpy(image.row(top), image.row(bottom), bytes);
        std::memcpy(image.row(bottom), row.data(), bytes);
    }
}

void on_ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    Copy& c = of(data);
    c.done = true;
    // The flip waits for ready, since the flags event tells of the layout before the pixels are
    // complete.
    if (c.y_invert) flip_rows(c.snapshot);
}

void on_failed(void* data, zwlr_screencopy_frame_v1*) { fail(of(data)); }

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    on_buffer,
    on_flags,
    on_ready,
    on_failed,
    // damage, linux_dmabuf, buffer_done: not asked for (version 1)
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
    [](void*, zwlr_screencopy_frame_v1*) {},
};

// True for an empty list, so with no output to copy the wait ends before it starts.
bool all_done(const std::vector<std::unique_ptr<Copy>>& copies) {
    for (const auto& c : copies)
        if (!c->done) return false;
    return true;
}

} // namespace

void copy_desktop(wl_display* display, const Globals& globals,
                  const std::vector<std::unique_ptr<Screen>>& screens) {
    zwlr_screencopy_manager_v1* manager = globals.screencopy();
    if (!manager || !globals.shm()) return;
    std::vector<std::unique_ptr<Copy>> copies;
    for (const auto& s : screens) {
        if (!s->info) continue;
        auto c = std::make_unique<Copy>();
        c->global = s->global;
        c->shm = globals.shm();
        // The 0 leaves the pointer's image out of the picture.
        c->frame.reset(zwlr_screencopy_manager_v1_capture_output(manager, 0, s->info->output()));
        // The listener keeps the Copy's address, which stays the same when the vector grows
        // because each Copy has its own allocation.
        zwlr_screencopy_frame_v1_add_listener(c->frame.get(), &kFrameListener, c.get());
        copies.push_back(std::move(c));
    }
    const auto until = std::chrono::steady_clock::now() + kCopyWithin;
    while (!all_done(copies)) {
        // Worked out anew each round, as unrelated events also wake the poll: 400 ms in, the next
        // poll may last 600 ms at most.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || wl_display_flush(display) < 0) break;
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) > 0) {
            if (wl_display_read_events(display) < 0) break;
        } else {
            // A prepared read has to be either read or cancelled; left open, it would block other
            // readers of the connection.
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) break;
    }
    // A copy that did not come in time is none.
    for (auto& c : copies) {
        if (!c->done || !c->snapshot.valid()) continue;
        for (const auto& s : screens)
            if (s->global == c->global && !s->leaving) s->snapshot = std::move(c->snapshot);
    }
}

} // namespace pelorin::keeper_wayland
