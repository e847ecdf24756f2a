// Presenting: the program's screen image, in shared memory, put into the
// cover. With MIT-SHM the server reads the same segment that the program
// draws into (nothing is copied on the way); without it (or with
// PELORIN_X11_SHM=0) XPutImage sends the pixels from the keeper's mapping,
// converted first where the server's pixels are not 0x00RRGGBB words.
//
// A put reads the image while the server carries out its request, so once
// the server has answered a later request it has read the pixels. Puts ask
// for no completion event, which would wake the keeper a second time each
// frame: the program changing an area that a put is still reading presents
// that area again, and the later put repairs it. The keeper waits (settle)
// only before it writes into an image itself or lets one go.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/geometry.h"
#include "platform/core/shared_image.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/keeper/server_pixels.h"

namespace pelorin::keeper {

class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // False, with why, for a screen whose pixels the keeper cannot make.
    bool open(::Display* dpy, std::string& why);
    // Presents from image from now on, its top left corner at origin of the
    // window; the image before is let go once the server has read it. The
    // first image decides whether the server shares the keeper's memory.
    void use(const SharedImage& image, Point origin);
    // Reads the image's size of d, from its point from, into image as
    // 0x00RRGGBB words. The image must not be in use by a program yet.
    bool read(Drawable d, SharedImage& image, Point from = {});
    // Puts these rectangles of the image into w.
    void present(Window w, std::span<const Rect> rects);
    // Repaints area of w (window coordinates) from the image, black where
    // the window reaches past it.
    void expose(Window w, const Rect& area);
    // Puts the part of the image that lies in area of w (window
    // coordinates), nothing around it.
    void put_area(Window w, const Rect& area);
    // Black over area of w.
    void fill_black(Window w, const Rect& area);
    // Waits until the server has read every put so far.
    void settle();
    bool shared() const { return shm_attached_; }
    // Images go to the server as they are, with nothing converted.
    bool native() const { return pixels_.native; }
    bool has_image() const { return image_ != nullptr; }
    // Whether the server shares the keeper's memory, as other found out:
    // asked once, not for each image.
    void trust_shm_as(const Presenter& other) {
        shm_checked_ = other.shm_checked_;
        shm_works_ = other.shm_works_;
    }
    // Lets the server go of the image and frees what the keeper made; also
    // what the destructor does, which must come before the display closes.
    void close();

private:
    void put(Window w, const Rect& r);
    void put_converted(Window w, const Rect& r);
    bool attach_shm(const SharedImage& image);
    bool server_reads_our_memory();
    void let_go();

    ::Display* dpy_ = nullptr;
    ServerPixels pixels_;
    GC gc_ = nullptr;
    bool shm_wanted_ = false;
    bool shm_checked_ = false, shm_works_ = false;
    const SharedImage* image_ = nullptr;
    Point origin_;
    XShmSegmentInfo info_{};
    bool shm_attached_ = false;
    XImage* shm_header_ = nullptr;   // over the segment, for XShmPutImage
    XImage* plain_header_ = nullptr; // over the mapping, for XPutImage
    // Where the server's pixels are not the image's words: one frame in the
    // server's format, made once per image.
    std::vector<char> converted_;
    XImage* converted_header_ = nullptr;
};

} // namespace pelorin::keeper
