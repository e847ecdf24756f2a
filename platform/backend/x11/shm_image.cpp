/*
 * Moves pixels to and from the X server through a System V shared memory segment. create hands out
 * an object only when the image, the segment and the server's attachment all exist. Each put
 * records its request serial as pending, and a completion event or an error takes it off again.
 * While any is pending the server may still read the segment, so its pixels must not be rewritten;
 * the gets and the destructor wait for that themselves. shm_usable tries the whole path with one
 * pixel.
 */
#include "platform/backend/x11/shm_image.h"

#include <cstring>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include "platform/backend/x11/errors.h"

namespace pelorin::backend::x11 {

namespace {

struct WaitArg {
    int type;
    ShmSeg segment;
};

// Compares the segment too, because the completions of all images share one event type.
Bool is_completion_of(::Display*, XEvent* e, XPointer arg) {
    const auto* w = reinterpret_cast<const WaitArg*>(arg);
    return e->type == w->type && reinterpret_cast<XShmCompletionEvent*>(e)->shmseg == w->segment;
}

} // namespace

int ShmImage::completion_type(::Display* dpy) { return XShmGetEventBase(dpy) + ShmCompletion; }

std::unique_ptr<ShmImage> ShmImage::create(::Display* dpy, const PixelLayout& layout, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto img = std::make_unique<ShmImage>(dpy);
    // Makes only the header, without pixels; the line length chosen here sets the size of the
    // segment.
    img->image_ = XShmCreateImage(dpy, layout.visual, static_cast<unsigned>(layout.depth), ZPixmap, nullptr,
                                  &img->info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!img->image_) return nullptr;
    img->bytes_ = static_cast<size_t>(img->image_->bytes_per_line) * img->image_->height;
    img->info_.shmid = shmget(IPC_PRIVATE, img->bytes_, IPC_CREAT | 0600);
    if (img->info_.shmid < 0) return nullptr;
    void* mem = shmat(img->info_.shmid, nullptr, 0);
    if (mem == reinterpret_cast<void*>(-1)) {
        shmctl(img->info_.shmid, IPC_RMID, nullptr);
        img->info_.shmid = -1;
        return nullptr;
    }
    // One call maps every page, far cheaper than a fault for each.
    madvise(mem, img->bytes_, MADV_POPULATE_WRITE);
    img->info_.shmaddr = static_cast<char*>(mem);
    img->image_->data = img->info_.shmaddr;
    img->info_.readOnly = False;
    {
        ErrorTrap trap(dpy);
        XShmAttach(dpy, &img->info_);
        // The attach has no reply, so a server that cannot reach the segment shows it only by an
        // error. failed() also waits until the attach is settled, which must come before the
        // removal mark.
        img->attached_ = !trap.failed();
    }
    // Marked for removal now: it goes away with the last detach, even if we crash.
    shmctl(img->info_.shmid, IPC_RMID, nullptr);
    if (!img->attached_) return nullptr;
    // Copied once the data pointer is set, so packed_header has only the dimensions left to
    // change.
    img->header_ = *img->image_;
    return img;
}

ShmImage::~ShmImage() {
    if (image_) {
        if (attached_ && !connection_lost()) {
            wait_idle();
            XShmDetach(dpy_, &info_);
            // Makes sure that the server has handled the detach before our own mapping goes.
            XSync(dpy_, False);
        }
        // The pixels belong to the segment, which shmdt releases, not to the image.
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    if (info_.shmaddr) shmdt(info_.shmaddr);
}

// Rows follow each other without a gap, 40 bytes for a width of 10, whatever the width of the full
// image. The caller keeps w * h * 4 within the segment. The next call overwrites the header.
XImage* ShmImage::packed_header(int w, int h) {
    header_.width = w;
    header_.height = h;
    header_.bytes_per_line = w * 4;
    return &header_;
}

void ShmImage::note_put() {
    if (pending_count_ == kMaxPending) wait_idle();
    // Must directly precede the put: another request in between would take this serial. The wait
    // above comes first for the same reason.
    pending_[pending_count_++] = NextRequest(dpy_);
}

void ShmImage::put(Drawable d, GC gc, int sx, int sy, int dx, int dy, int w, int h) {
    note_put();
    XShmPutImage(dpy_, d, gc, image_, sx, sy, dx, dy, static_cast<unsigned>(w), static_cast<unsigned>(h),
                 True);
}

void ShmImage::put_packed(Drawable d, GC gc, int dx, int dy, int w, int h) {
    note_put();
    XShmPutImage(dpy_, d, gc, packed_header(w, h), 0, 0, dx, dy, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), True);
}

void ShmImage::completed() {
    // A failed put sends no completion. If puts 10 and 12 are pending and 10 failed, this
    // completion is 12's; without dropping 10 first, 10 would be removed and 12 would stay.
    drop_failed();
    if (pending_count_ == 0) return;
    // Completions come in the order of the puts.
    for (int i = 1; i < pending_count_; ++i) pending_[i - 1] = pending_[i];
    --pending_count_;
}

void ShmImage::drop_failed() {
    int kept = 0;
    for (int i = 0; i < pending_count_; ++i)
        if (!request_failed(pending_[i])) pending_[kept++] = pending_[i];
    pending_count_ = kept;
}

bool ShmImage::get_packed(Drawable d, int x, int y, int w, int h) {
    // The server is about to write into the segment, which an earlier put may still be reading.
    wait_idle();
    ErrorTrap trap(dpy_);
    XShmGetImage(dpy_, d, packed_header(w, h), x, y, AllPlanes);
    return !trap.failed();
}

bool ShmImage::get(Drawable d, int x, int y) {
    wait_idle();
    ErrorTrap trap(dpy_);
    XShmGetImage(dpy_, d, image_, x, y, AllPlanes);
    return !trap.failed();
}

void ShmImage::wait_idle() {
    WaitArg arg{completion_type(dpy_), info_.shmseg};
    for (;;) {
        // Reading the events also runs the error handler for failed puts.
        drop_failed();
        if (pending_count_ == 0) return;
        XEvent e;
        // Takes only our completion and leaves other events queued for the main loop. Finding
        // none, it also flushes the requests, so the puts waited for do get sent.
        if (XCheckIfEvent(dpy_, &e, is_completion_of, reinterpret_cast<XPointer>(&arg))) {
            completed();
            continue;
        }
        if (connection_lost()) return;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        // The timeout makes the loop look at the failures and the connection again even if nothing
        // arrives.
        poll(&p, 1, 100);
    }
}

bool shm_usable(::Display* dpy, const PixelLayout& layout) {
    if (!XShmQueryExtension(dpy)) return false;
    auto probe = ShmImage::create(dpy, layout, 1, 1);
    if (!probe) return false;
    // A server in another IPC namespace may attach some other segment of the
    // same id: check that a pixel we write is the pixel it reads.
    const uint32_t mark = layout.pack({0xA5, 0x3C, 0x96});
    std::memcpy(probe->data(), &mark, 4);
    const Window root = DefaultRootWindow(dpy);
    const Pixmap pm = XCreatePixmap(dpy, root, 1, 1, static_cast<unsigned>(layout.depth));
    GC gc = XCreateGC(dpy, pm, 0, nullptr);
    probe->put(pm, gc, 0, 0, 0, 0, 1, 1);
    probe->wait_idle();
    bool same = false;
    // Read back through the connection, not the segment, so it shows what the server really found
    // there.
    if (XImage* back = XGetImage(dpy, pm, 0, 0, 1, 1, AllPlanes, ZPixmap)) {
        const uint32_t mask = layout.red_mask | layout.green_mask | layout.blue_mask;
        // mark is in the server's byte order, while XGetPixel returns the plain value, so a
        // swapped mark is turned back before comparing.
        const uint32_t value = layout.swap_bytes ? __builtin_bswap32(mark) : mark;
        same = (static_cast<uint32_t>(XGetPixel(back, 0, 0)) & mask) == (value & mask);
        XDestroyImage(back);
    }
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pm);
    return same;
}

} // namespace pelorin::backend::x11
