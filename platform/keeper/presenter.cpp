/*
 * Puts a shared image into a window, and reads a drawable back into one, by the cheapest route the
 * server allows. open() must come first, then use() picks one of three headers for the image:
 * shared memory, a plain one over the same words, or a converted copy in the server's pixel
 * format. put() draws through whichever header is set, and present(), expose() and put_area() all
 * go through it. The image is held by pointer, so it must outlive its use here, until the next
 * use() or close().
 */
#include "platform/keeper/presenter.h"

#include "platform/core/options.h"
#include "platform/keeper/error_trap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <X11/Xutil.h>

namespace pelorin::keeper {

namespace {

bool shm_refused_by_setting() { return !options().x11_shm; }

// An image header over memory that the caller owns.
XImage* header_over(::Display* dpy, const ServerPixels& p, char* data, int w, int h, int stride) {
    return XCreateImage(dpy, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0, data,
                        static_cast<unsigned>(w), static_cast<unsigned>(h), 32, stride);
}

// XDestroyImage also frees the data it points to, but these pixels belong to a shared segment or
// to converted_, so the pointer is cleared first.
void free_header(XImage*& image) {
    if (!image) return;
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
}

} // namespace

Presenter::~Presenter() { close(); }

// Does nothing once dpy_ is null, so the destructor may follow an explicit close. The display
// connection must still be open here, because detaching and freeing the GC send requests on it.
void Presenter::close() {
    if (!dpy_) return;
    let_go();
    image_ = nullptr;
    if (gc_) XFreeGC(dpy_, gc_);
    gc_ = nullptr;
    dpy_ = nullptr;
}

bool Presenter::open(::Display* dpy, std::string& why) {
    dpy_ = dpy;
    if (!ServerPixels::of_screen(dpy, pixels_)) {
        why = "the X screen has no TrueColor visual";
        return false;
    }
    XGCValues v{};
    v.graphics_exposures = False;
    // The one GC serves both the puts and the fills: its black foreground is what XFillRectangle
    // paints around an image.
    v.foreground = BlackPixel(dpy, DefaultScreen(dpy));
    gc_ = XCreateGC(dpy, DefaultRootWindow(dpy), GCGraphicsExposures | GCForeground, &v);
    // The image holds the link's words: the server can read them as they
    // are only where its pixels are the same words.
    shm_wanted_ = pixels_.native && !shm_refused_by_setting() && XShmQueryExtension(dpy);
    return true;
}

void Presenter::let_go() {
    if (!dpy_) return;
    if (shm_attached_) {
        XShmDetach(dpy_, &info_);
        // Waits until the server has handled the detach and every put queued before it, so the
        // caller may then drop the segment.
        XSync(dpy_, False);
        shm_attached_ = false;
    }
    if (shm_header_) {
        shm_header_->data = nullptr;
        XDestroyImage(shm_header_);
        shm_header_ = nullptr;
    }
    free_header(plain_header_);
    free_header(converted_header_);
}

bool Presenter::attach_shm(const SharedImage& image) {
    info_ = {};
    info_.shmid = image.layout().id;
    info_.shmaddr = reinterpret_cast<char*>(image.data());
    info_.readOnly = True;
    // A refused attach comes back as an X error and not as a return value, hence the trap; use()
    // then falls back to sending the pixels.
    if (!without_error(dpy_, [&] { XShmAttach(dpy_, &info_); })) return false;
    shm_header_ =
        XShmCreateImage(dpy_, pixels_.visual, static_cast<unsigned>(pixels_.depth), ZPixmap, info_.shmaddr,
                        &info_, static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()));
    shm_attached_ = true;
    // The server's row length must equal the image's stride, or each row would start at the wrong
    // byte and the picture would shear. let_go() also undoes the attach just made.
    if (!shm_header_ || shm_header_->bytes_per_line != image.stride()) {
        let_go();
        return false;
    }
    return true;
}

// A server in another IPC namespace attaches some other segment of the same
// id: a pixel that the keeper writes must be the pixel that it reads.
bool Presenter::server_reads_our_memory() {
    const Window root = DefaultRootWindow(dpy_);
    uint32_t& first = *image_->row(0);
    const uint32_t kept = first;
    constexpr uint32_t kMark = 0x00A53C96;
    first = kMark;
    const Pixmap pm = XCreatePixmap(dpy_, root, 1, 1, static_cast<unsigned>(pixels_.depth));
    XShmPutImage(dpy_, pm, gc_, shm_header_, 0, 0, 0, 0, 1, 1, False);
    bool same = false;
    // XGetImage waits for its reply, so the put has been carried out before the first pixel gets
    // its old value back. Without a reply the answer stays false.
    if (XImage* back = XGetImage(dpy_, pm, 0, 0, 1, 1, AllPlanes, ZPixmap)) {
        same = pixels_.unpack(XGetPixel(back, 0, 0)) == kMark;
        XDestroyImage(back);
    }
    XFreePixmap(dpy_, pm);
    first = kept;
    return same;
}

void Presenter::use(const SharedImage& image, Point origin) {
    settle();
    let_go();
    image_ = nullptr;
    if (!image.valid()) return;
    image_ = &image;
    origin_ = origin;
    // The memory test runs once, on the first valid image. If shared memory is not wanted, cannot
    // be attached or fails the test then, later images go straight to the other routes.
    if (shm_wanted_ && (!shm_checked_ || shm_works_) && attach_shm(image)) {
        if (!shm_checked_) shm_works_ = server_reads_our_memory();
        shm_checked_ = true;
        if (shm_works_) return;
        let_go();
    }
    shm_checked_ = true;
    if (pixels_.native) {
        plain_header_ = header_over(dpy_, pixels_, reinterpret_cast<char*>(image.data()), image.width(),
                                    image.height(), image.stride());
        return;
    }
    // With a row length of 0 Xlib works it out from the width and the 32-bit pad: 101 pixels of 16
    // bits take 202 bytes, rounded up to 204. The buffer can therefore be sized only after the
    // header exists.
    converted_header_ =
        XCreateImage(dpy_, pixels_.visual, static_cast<unsigned>(pixels_.depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), 32, 0);
    if (!converted_header_) return;
    converted_.assign(
        static_cast<size_t>(converted_header_->bytes_per_line) * static_cast<size_t>(image.height()), 0);
    converted_header_->data = converted_.data();
}

bool Presenter::read(Drawable d, SharedImage& image, Point from) {
    if (!image.valid()) return false;
    const int w = image.width(), h = image.height();
    // This route needs an earlier use() to have found shared memory working; if it fails here, the
    // code below fetches the pixels over the connection instead.
    if (shm_works_) {
        XShmSegmentInfo info{};
        info.shmid = image.layout().id;
        info.shmaddr = reinterpret_cast<char*>(image.data());
        // Here the server writes into the segment, unlike the attach for presenting.
        info.readOnly = False;
        XImage* header =
            XShmCreateImage(dpy_, pixels_.visual, static_cast<unsigned>(pixels_.depth), ZPixmap, info.shmaddr,
                            &info, static_cast<unsigned>(w), static_cast<unsigned>(h));
        bool ok = header && header->bytes_per_line == image.stride();
        ok = ok && without_error(dpy_, [&] {
                 XShmAttach(dpy_, &info);
                 XShmGetImage(dpy_, d, header, from.x, from.y, AllPlanes);
                 XShmDetach(dpy_, &info);
             });
        if (header) {
            header->data = nullptr;
            XDestroyImage(header);
        }
        // The server's words may carry bits above the colour: the program
        // masks them where it reads the snapshot, so the pixels are not
        // touched twice here.
        if (ok) return true;
    }
    XImage* got = nullptr;
    if (!without_error(dpy_,
                       [&] {
                           got = XGetImage(dpy_, d, from.x, from.y, static_cast<unsigned>(w),
                                           static_cast<unsigned>(h), AllPlanes, ZPixmap);
                       }) ||
        !got) {
        if (got) XDestroyImage(got);
        return false;
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image.row(y);
        if (pixels_.words) {
            const auto* in =
                reinterpret_cast<const uint32_t*>(got->data + static_cast<size_t>(y) * got->bytes_per_line);
            for (int x = 0; x < w; ++x) row[x] = in[x] & 0x00FFFFFFu;
        } else {
            for (int x = 0; x < w; ++x) row[x] = pixels_.unpack(XGetPixel(got, x, y));
        }
    }
    XDestroyImage(got);
    return true;
}

void Presenter::put(Window w, const Rect& rect) {
    if (!image_) return;
    const Rect r = rect.intersect({0, 0, image_->width(), image_->height()});
    if (r.empty()) return;
    const auto rw = static_cast<unsigned>(r.width()), rh = static_cast<unsigned>(r.height());
    // The rectangle is in image coordinates and the origin moves it into the window: with the
    // origin at 1920,0, a rectangle at 10,20 lands at 1930,20.
    const int dx = r.left + origin_.x, dy = r.top + origin_.y;
    if (shm_attached_)
        XShmPutImage(dpy_, w, gc_, shm_header_, r.left, r.top, dx, dy, rw, rh, False);
    else if (plain_header_)
        XPutImage(dpy_, w, gc_, plain_header_, r.left, r.top, dx, dy, rw, rh);
    else if (converted_header_)
        put_converted(w, r);
}

// Converts just the pixels of r, which put() has already clipped to the image; the rest of
// converted_ may be out of date, which does no harm as each put converts its own part first.
void Presenter::put_converted(Window w, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = image_->row(y);
        for (int x = r.left; x < r.right; ++x) XPutPixel(converted_header_, x, y, pixels_.pack(row[x]));
    }
    XPutImage(dpy_, w, gc_, converted_header_, r.left, r.top, r.left + origin_.x, r.top + origin_.y,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

void Presenter::present(Window w, std::span<const Rect> rects) {
    for (const Rect& r : rects) put(w, r);
}

// Takes window coordinates and paints all of the area, with the image where it reaches and black
// elsewhere.
void Presenter::expose(Window w, const Rect& area) {
    if (area.empty()) return;
    Rect image{0, 0, 0, 0};
    if (image_) image = Rect{0, 0, image_->width(), image_->height()}.offset(origin_.x, origin_.y);
    const Rect inside = area.intersect(image);
    if (!inside.empty()) put(w, inside.offset(-origin_.x, -origin_.y));
    // Black around the image: above, below, then left and right of it.
    const int mid_top = inside.empty() ? area.bottom : inside.top;
    const int mid_bottom = inside.empty() ? area.bottom : inside.bottom;
    // For an area of 0,0 to 100,100 and an image from 20,30 to 80,70, the strips are rows 0 to 30,
    // rows 70 to 100, and between them columns 0 to 20 and 80 to 100. When the image misses the
    // area, the first strip is the whole area and the others are empty.
    const Rect strips[] = {{area.left, area.top, area.right, mid_top},
                           {area.left, mid_bottom, area.right, area.bottom},
                           {area.left, mid_top, inside.empty() ? area.left : inside.left, mid_bottom},
                           {inside.empty() ? area.right : inside.right, mid_top, area.right, mid_bottom}};
    for (const Rect& s : strips)
        if (!s.empty())
            XFillRectangle(dpy_, w, gc_, s.left, s.top, static_cast<unsigned>(s.width()),
                           static_cast<unsigned>(s.height()));
}

// Like expose(), but what lies outside the image is left as it is.
void Presenter::put_area(Window w, const Rect& area) {
    if (!image_) return;
    const Rect image = Rect{0, 0, image_->width(), image_->height()}.offset(origin_.x, origin_.y);
    const Rect inside = area.intersect(image);
    if (!inside.empty()) put(w, inside.offset(-origin_.x, -origin_.y));
}

void Presenter::fill_black(Window w, const Rect& area) {
    if (!dpy_ || area.empty()) return;
    XFillRectangle(dpy_, w, gc_, area.left, area.top, static_cast<unsigned>(area.width()),
                   static_cast<unsigned>(area.height()));
}

// Returns once the server has carried out all requests sent so far, after which the image's memory
// may be changed without altering an earlier put.
void Presenter::settle() {
    if (dpy_) XSync(dpy_, False);
}

} // namespace pelorin::keeper
