/*
 * Finds a resolution in dots per inch, asking the Xft.dpi resource first and measured sizes after
 * it. Each source returns an empty optional when it has no usable answer, and the caller then goes
 * on to the next. Both functions that choose between sources end in randr_dpi, and all measured
 * sizes go through output_dpi, so the arithmetic and its checks are in one place.
 */
#include "platform/x11_shared/dpi.h"

#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace pelorin::x11_shared {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The whole trimmed text must be a number: " 96 " gives 96, while "96dpi" stops the parse before
// the end and gives none.
std::optional<double> positive_number(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

// The resolution of one lit output; none when it is off or has no size.
std::optional<double> lit_output_dpi(::Display* dpy, XRRScreenResources* res, RROutput id) {
    XRROutputInfo* out = XRRGetOutputInfo(dpy, res, id);
    if (!out) return std::nullopt;
    std::optional<double> dpi;
    if (out->connection == RR_Connected && out->crtc) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, out->crtc)) {
            dpi = output_dpi(static_cast<int>(crtc->width), static_cast<int>(crtc->height),
                             static_cast<int>(out->mm_width), static_cast<int>(out->mm_height));
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeOutputInfo(out);
    return dpi;
}

std::optional<double> randr_dpi(::Display* dpy, Window root) {
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // The two calls below, for the current resources and the primary output, need RandR 1.3.
    if (!XRRQueryExtension(dpy, &event_base, &error_base) || !XRRQueryVersion(dpy, &major, &minor) ||
        (major == 1 && minor < 3))
        return std::nullopt;
    // The Current variant returns what the server already knows and does not make it probe the
    // outputs again.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
    if (!res) return std::nullopt;
    const RROutput primary = XRRGetOutputPrimary(dpy, root);
    std::optional<double> dpi = primary ? lit_output_dpi(dpy, res, primary) : std::nullopt;
    // Runs only while no resolution is found, so a primary output with a size ends the search.
    for (int i = 0; !dpi && i < res->noutput; ++i) dpi = lit_output_dpi(dpy, res, res->outputs[i]);
    XRRFreeScreenResources(res);
    return dpi;
}

} // namespace

std::optional<double> xft_dpi(const char* resources) {
    if (!resources || !*resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    // The value points into the database, so it is parsed before the database is destroyed. Its
    // size can count the terminating NUL, which strnlen leaves out.
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = positive_number({value.addr, strnlen(value.addr, value.size)});
    XrmDestroyDatabase(db);
    return dpi;
}

std::optional<double> output_dpi(int px_w, int px_h, int mm_w, int mm_h) {
    if (px_w <= 0 || px_h <= 0 || mm_w <= 0 || mm_h <= 0) return std::nullopt;
    // 3000 x 4000 pixels on 300 x 400 mm are 5000 / (500 / 25.4) = 254 dpi. Swapping width and
    // height changes nothing, so rotation does no harm.
    return std::hypot(px_w, px_h) / (std::hypot(mm_w, mm_h) / kMillimetresPerInch);
}

std::optional<double> desktop_dpi(::Display* dpy, Window root) {
    if (std::optional<double> dpi = xft_dpi(XResourceManagerString(dpy))) return dpi;
    return randr_dpi(dpy, root);
}

std::optional<double> monitor_dpi(::Display* dpy, Window root, int px_w, int px_h, int mm_w, int mm_h) {
    if (std::optional<double> dpi = xft_dpi(XResourceManagerString(dpy))) return dpi;
    if (std::optional<double> dpi = output_dpi(px_w, px_h, mm_w, mm_h)) return dpi;
    return randr_dpi(dpy, root);
}

} // namespace pelorin::x11_shared
