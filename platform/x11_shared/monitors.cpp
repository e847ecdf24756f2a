/*
 * Works out which rectangles of the root window count as monitors. screen_monitors collects lists
 * from the server's sources, best_source picks the one that covers the most, and choose_monitors
 * cleans up the winner. The scoring runs choose_monitors as well, so lists are compared by what
 * would really be used.
 */
#include "platform/x11_shared/monitors.h"

#include "platform/core/areas.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace pelorin::x11_shared {

namespace {

bool holds(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

Rect area_of(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

bool randr_version(::Display* dpy, int& major, int& minor) {
    int event_base = 0, error_base = 0;
    return XRRQueryExtension(dpy, &event_base, &error_base) && XRRQueryVersion(dpy, &major, &minor);
}

void randr_monitors(::Display* dpy, Window root, std::vector<Monitor>& out) {
    int n = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* list = XRRGetMonitors(dpy, root, True, &n);
    if (!list) return;
    for (int i = 0; i < n; ++i)
        out.push_back(
            {area_of(list[i].x, list[i].y, list[i].width, list[i].height), list[i].mwidth, list[i].mheight});
    XRRFreeMonitors(list);
}

void randr_crtcs(::Display* dpy, Window root, std::vector<Monitor>& out) {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
    if (!res) return;
    for (int i = 0; i < res->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, res->crtcs[i]);
        if (!crtc) continue;
        // A CRTC without a mode or an output shows nothing.
        if (crtc->mode != None && crtc->noutput > 0) {
            Monitor m{
                area_of(crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height))};
            // Outputs on one CRTC show the same area, so the first stands for them all. If its
            // data cannot be read, the size stays 0 and the monitor is still listed.
            if (XRROutputInfo* o = XRRGetOutputInfo(dpy, res, crtc->outputs[0])) {
                m.mm_width = static_cast<int>(o->mm_width);
                m.mm_height = static_cast<int>(o->mm_height);
                XRRFreeOutputInfo(o);
            }
            out.push_back(m);
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(res);
}

void xinerama_screens(::Display* dpy, std::vector<Monitor>& out) {
    int event_base = 0, error_base = 0;
    if (!XineramaQueryExtension(dpy, &event_base, &error_base) || !XineramaIsActive(dpy)) return;
    int n = 0;
    XineramaScreenInfo* list = XineramaQueryScreens(dpy, &n);
    if (!list) return;
    // Xinerama gives no physical size, so the millimetres keep their 0.
    for (int i = 0; i < n; ++i)
        out.push_back({area_of(list[i].x_org, list[i].y_org, list[i].width, list[i].height)});
    XFree(list);
}

} // namespace

std::vector<Monitor> choose_monitors(const std::vector<Monitor>& found, Size screen) {
    const Rect whole{0, 0, screen.width, screen.height};
    std::vector<Monitor> clipped;
    for (Monitor m : found) {
        // On a screen 1920 wide, a monitor from x 1000 to 2920 is cut to 1000 to 1920.
        m.area = m.area.intersect(whole);
        if (m.area.empty()) continue;
        bool mirrored = false;
        // Compared after clipping, so two monitors that differ only outside the screen also count
        // as mirrored.
        for (const Monitor& c : clipped) mirrored = mirrored || c.area == m.area;
        if (!mirrored) clipped.push_back(m);
    }
    std::vector<Monitor> out;
    for (const Monitor& m : clipped) {
        bool holds_another = false;
        // Equal rectangles hold each other, so mirrored ones must be gone by now, or both would be
        // dropped.
        for (const Monitor& o : clipped) holds_another = holds_another || (&o != &m && holds(m.area, o.area));
        if (!holds_another) out.push_back(m);
    }
    if (out.empty() && !whole.empty()) out.push_back({whole});
    return out;
}

namespace {

// The pixels of the screen that the chosen monitors cover. It measures the uncovered rest and
// takes it from the whole, so overlapping monitors are not counted twice: on 3000 x 1000 with one
// monitor of 1000 x 1000, 2000000 are dark and 1000000 shown.
long shown_of(const std::vector<Monitor>& list, Size screen) {
    const Rect whole{0, 0, screen.width, screen.height};
    std::vector<Rect> areas;
    for (const Monitor& m : choose_monitors(list, screen)) areas.push_back(m.area);
    long dark = 0;
    for (const Rect& r : subtract(whole, areas)) dark += static_cast<long>(r.width()) * r.height();
    return static_cast<long>(whole.width()) * whole.height() - dark;
}

} // namespace

int best_source(const std::vector<std::vector<Monitor>>& lists, Size screen) {
    int best = -1;
    long best_shown = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        // An empty list must not be scored: choose_monitors would turn it into the whole screen,
        // and it would beat every real list.
        if (lists[i].empty()) continue;
        const long shown = shown_of(lists[i], screen);
        // Only a strictly larger area wins, so on a tie the earlier source stays.
        if (best < 0 || shown > best_shown) {
            best = static_cast<int>(i);
            best_shown = shown;
        }
    }
    return best;
}

std::vector<Monitor> screen_monitors(::Display* dpy, Window root) {
    Window root_ret = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(dpy, root, &root_ret, &x, &y, &w, &h, &border, &depth);
    const Size screen{static_cast<int>(w), static_cast<int>(h)};
    // The slots stand in order of preference; a source that is not asked or fails leaves its slot
    // empty.
    std::vector<std::vector<Monitor>> lists(3);
    int major = 0, minor = 0;
    if (randr_version(dpy, major, minor)) {
        if (major > 1 || (major == 1 && minor >= 5)) randr_monitors(dpy, root, lists[0]);
        // The CRTCs are asked only when the monitor list came back empty.
        if (lists[0].empty() && (major > 1 || minor >= 2)) randr_crtcs(dpy, root, lists[1]);
    }
    xinerama_screens(dpy, lists[2]);
    const int best = best_source(lists, screen);
    // With no source to use, an empty list makes choose_monitors fall back to the whole screen.
    return choose_monitors(best < 0 ? std::vector<Monitor>{} : lists[static_cast<size_t>(best)], screen);
}

} // namespace pelorin::x11_shared
