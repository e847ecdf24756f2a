// Small helpers for the graphics layer's tests: a display in a chosen format,
// window DCs over test-owned surfaces, and memory DCs with a bitmap.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/surface.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/objects.h"
#include "win16.h"

namespace pelorin::testing {

// Puts the display in a format (and a size in device pixels, and a scale)
// for one test and back afterwards.
class DisplayFormat {
public:
    explicit DisplayFormat(Format f, Size device = {640, 480}, int scale = 1)
        : old_format_(gdi::display().format()), old_size_(gdi::display().device_size()),
          old_scale_(gdi::display().scale()) {
        gdi::display().configure(f, device, scale);
    }
    ~DisplayFormat() { gdi::display().configure(old_format_, old_size_, old_scale_); }

private:
    Format old_format_;
    Size old_size_;
    int old_scale_;
};

// A window DC drawing into a surface the test owns and reads.
struct WindowDc {
    Surface surface;
    HDC dc = 0;
    WindowDc(Format f, int w, int h, Point origin = {}, Rect clip = {0, 0, 1 << 15, 1 << 15})
        : surface(f, w, h) {
        dc = gdi::open_window_dc(&surface, origin, clip);
    }
    ~WindowDc() { gdi::close_window_dc(dc); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    uint32_t at(int x, int y) const { return surface.get(x, y); }
};

// A memory DC with its own bitmap selected; undone in reverse.
struct MemoryDc {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    MemoryDc(int w, int h) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, static_cast<int16_t>(w), static_cast<int16_t>(h));
        previous = SelectObject(dc, bitmap);
    }
    ~MemoryDc() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    Surface& surface() const { return gdi::bitmap_from(bitmap)->surface; }
};

// Selects a new pen and brush of the given colours for one scope.
struct Paint {
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ old_pen, old_brush;
    Paint(HDC d, COLORREF pen_color, COLORREF brush_color, int16_t pen_style = PS_SOLID)
        : dc(d), pen(CreatePen(pen_style, 0, pen_color)), brush(CreateSolidBrush(brush_color)) {
        old_pen = SelectObject(dc, pen);
        old_brush = SelectObject(dc, brush);
    }
    ~Paint() {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    Paint(const Paint&) = delete;
    Paint& operator=(const Paint&) = delete;
};

} // namespace pelorin::testing
