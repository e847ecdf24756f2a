// The X server's pixels and the link's 0x00RRGGBB words: which visual the
// cover has, whether its images are those words as they are, and the
// conversion both ways where they are not.
#pragma once

#include <cstdint>

#include <X11/Xlib.h>

namespace pelorin::keeper {

struct ServerPixels {
    Visual* visual = nullptr;
    int depth = 24;
    int bits_per_pixel = 32;
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
    // Images of this visual hold 0x00RRGGBB in the machine's byte order:
    // the screen image goes to the server as it is.
    bool native = false;
    // The server's words hold 0x00RRGGBB below whatever bits (alpha) above:
    // read back, they are the image's words once masked.
    bool words = false;

    // The root's visual; false for one that is not TrueColor.
    static bool of_screen(::Display* dpy, ServerPixels& out);
    unsigned long pack(uint32_t rgb) const;
    uint32_t unpack(unsigned long pixel) const;
};

} // namespace pelorin::keeper
