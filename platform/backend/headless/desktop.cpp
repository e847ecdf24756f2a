/*
 * Paints the screen that lies behind the program's windows, either from shapes in code or from a
 * PNG. Colours pass through a ColorMap, so a colour is looked up in the ColorTable once per
 * picture and the surface receives stored values. The built-in picture is drawn back to front by
 * one Painter, with borders, buttons and icons sized from a single unit. A PNG is decoded to RGB
 * rows, then mapped pixel by pixel and cropped to the screen.
 */
#include "platform/backend/headless/desktop.h"

#include <algorithm>
#include <vector>

#include "platform/backend/headless/color_map.h"
#include "platform/backend/headless/png.h"

namespace pelorin::backend::headless {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{192, 192, 192}, kDarkGrey{128, 128, 128},
    kNavy{0, 0, 128}, kRed{255, 0, 0}, kGreen{0, 128, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kMaroon{128, 0, 0}, kCyan{0, 255, 255};

// Rows of the desktop pattern tile, one bit a pixel, drawn in black.
constexpr uint8_t kPattern[8] = {0x00, 0x00, 0x10, 0x28, 0x10, 0x00, 0x00, 0x00};

// Keeps one ColorMap for the whole picture. It refers to the surface and the colour table without
// owning them, so both must outlive it.
class Painter {
public:
    Painter(Surface& s, const ColorTable& colors) : s_(s), map_(colors) {}
    void fill(const Rect& r, Rgb c) { s_.fill(r, map_(c)); }
    void frame(const Rect& r, Rgb c) {
        fill({r.left, r.top, r.right, r.top + 1}, c);
        fill({r.left, r.bottom - 1, r.right, r.bottom}, c);
        fill({r.left, r.top, r.left + 1, r.bottom}, c);
        fill({r.right - 1, r.top, r.right, r.bottom}, c);
    }
    // A triangle inside r pointing up or down, one row narrower each step.
    void triangle(const Rect& r, bool up, Rgb c) {
        // A 9 by 9 rectangle gets 4 rows, starting 2 below its top; pointing up they are 3, 5, 7
        // and 9 pixels wide.
        const int rows = std::max(1, r.width() / 2);
        const int top = r.top + (r.height() - rows) / 2;
        for (int i = 0; i < rows; ++i) {
            const int inset = up ? rows - 1 - i : i;
            fill({r.left + inset, top + i, r.right - inset, top + i + 1}, c);
        }
    }
    void pattern(Rgb c) {
        // The high bit is the leftmost pixel: 0x28 sets x 2 and 4 of its row, 0x10 sets x 3. Clear
        // bits leave the surface untouched, so the background must be filled before.
        const uint32_t v = map_(c);
        for (int y = 0; y < s_.height(); ++y)
            for (int x = 0; x < s_.width(); ++x)
                if (kPattern[y & 7] & (0x80 >> (x & 7))) s_.set(x, y, v);
    }

private:
    Surface& s_;
    ColorMap map_;
};

Rect inset(const Rect& r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// A Windows 3.1 style frame, caption and buttons; returns the client area.
Rect draw_window(Painter& p, const Rect& r, bool active, int unit) {
    const int border = std::max(1, unit / 4);
    p.fill(r, kGrey);
    p.frame(r, kBlack);
    const Rect inner = inset(r, border + 1);
    // One pixel outside inner, so the grey border runs between two black lines: with unit 17
    // border is 4, pixel 0 is black, 1 to 3 grey, 4 black, and inner starts at 5.
    p.frame(inset(inner, -1), kBlack);
    const Rect caption{inner.left, inner.top, inner.right, inner.top + unit};
    p.fill(caption, active ? kNavy : kWhite);
    const Rect sysbox{caption.left, caption.top, caption.left + unit, caption.bottom};
    p.fill(sysbox, kGrey);
    p.fill({sysbox.left + unit / 4, sysbox.top + unit * 2 / 5, sysbox.right - unit / 4,
            sysbox.top + unit * 3 / 5},
           kWhite);
    const Rect maxbox{caption.right - unit, caption.top, caption.right, caption.bottom};
    const Rect minbox = maxbox.offset(-unit, 0);
    for (const Rect& b : {minbox, maxbox}) {
        p.fill(b, kGrey);
        p.frame(b, kBlack);
    }
    p.triangle(inset(minbox, unit / 4), false, kBlack);
    p.triangle(inset(maxbox, unit / 4), true, kBlack);
    p.fill({caption.left, caption.bottom, caption.right, caption.bottom + 1}, kBlack);
    const Rect client{inner.left, caption.bottom + 1, inner.right, inner.bottom};
    p.fill(client, kWhite);
    return client;
}

// An icon: a square picture with a bar below that stands in for its label.
void draw_icon(Painter& p, int x, int y, int unit, Rgb face) {
    const Rect box{x, y, x + unit * 2, y + unit * 2};
    p.fill(box, face);
    p.frame(box, kBlack);
    p.fill(inset(box, unit / 2), kWhite);
    p.fill({x - unit / 4, box.bottom + unit / 4, box.right + unit / 4, box.bottom + unit / 2}, kDarkGrey);
}

void draw_program_manager(Painter& p, const Rect& r, int unit) {
    const Rect client = draw_window(p, r, true, unit);
    const Rgb faces[] = {kYellow, kRed, kGreen, kBlue, kMaroon, kCyan};
    int i = 0;
    // Icons are 2 units wide on a pitch of 4. Asking for 3 units of room keeps the label bar
    // inside the client area; a small window may hold no icon.
    for (int y = client.top + unit; y + unit * 3 <= client.bottom; y += unit * 4)
        for (int x = client.left + unit; x + unit * 3 <= client.right; x += unit * 4)
            draw_icon(p, x, y, unit, faces[i++ % 6]);
}

// An inactive window showing a bar chart.
void draw_chart_window(Painter& p, const Rect& r, int unit) {
    const Rect client = draw_window(p, r, false, unit);
    const Rect plot = inset(client, unit);
    if (plot.empty()) return;
    p.frame({plot.left - 1, plot.top, plot.left, plot.bottom + 1}, kBlack);
    p.fill({plot.left, plot.bottom, plot.right, plot.bottom + 1}, kBlack);
    const Rgb bars[] = {kRed, kGreen, kBlue, kYellow, kNavy};
    const int slot = plot.width() / 5;
    for (int i = 0; i < 5; ++i) {
        // Bars rise from 2/7 to 6/7 of the plot height; a plot 178 high gives 50 up to 152.
        const int height = plot.height() * (i + 2) / 7;
        const int left = plot.left + i * slot + slot / 4;
        p.fill({left, plot.bottom - height, left + slot / 2, plot.bottom}, bars[i]);
    }
}

} // namespace

Surface builtin_desktop(const ColorTable& colors, Size size) {
    Surface s(colors.format(), size.width, size.height);
    Painter p(s, colors);
    p.fill(s.bounds(), kDesktopColor);
    p.pattern(kBlack);
    const int w = size.width, h = size.height;
    // A 640 by 480 screen gives 480 / 27 = 17; the floor of 2 applies below 54 pixels.
    const int unit = std::max(2, std::min(w, h) / 27);
    draw_program_manager(p, {w * 6 / 100, h * 6 / 100, w * 58 / 100, h * 60 / 100}, unit);
    // Overlaps the program manager, so it has to be drawn after it.
    draw_chart_window(p, {w * 40 / 100, h * 28 / 100, w * 92 / 100, h * 78 / 100}, unit);
    for (int i = 0; i < 3; ++i)
        draw_icon(p, w * 4 / 100 + i * unit * 4, h - unit * 4, unit, i == 1 ? kGreen : kYellow);
    return s;
}

// out is assigned only once the whole picture is mapped, so a failed read leaves it untouched.
bool desktop_from_png(const std::string& path, const ColorTable& colors, Size size, Surface& out) {
    int pw = 0, ph = 0;
    std::vector<uint8_t> rgb;
    if (!read_png_rgb(path, pw, ph, rgb)) return false;
    Surface s(colors.format(), size.width, size.height);
    ColorMap map(colors);
    s.fill(s.bounds(), map(kDesktopColor));
    const int w = std::min(pw, size.width), h = std::min(ph, size.height);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the picture's full width pw, not the cropped w; otherwise a picture
        // wider than the screen would come out sheared.
        const uint8_t* px = rgb.data() + static_cast<size_t>(y) * pw * 3;
        for (int x = 0; x < w; ++x, px += 3) s.set(x, y, map({px[0], px[1], px[2]}));
    }
    out = std::move(s);
    return true;
}

} // namespace pelorin::backend::headless
