// Buttons in the look of Windows 3.1: grey raised push buttons with a black
// outline (heavier for the default one), check boxes with a cross, radio
// buttons with a dot, group boxes as a titled outline.
#include <algorithm>

#include "platform/user/controls/button.h"

namespace pelorin::user::controls {

namespace {

using look::fill;

// Shared by check boxes and radio buttons; paint_box shrinks it only when the control is lower
// than 13 pixels.
constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

Rect client_of(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return {0, 0, rc.right, rc.bottom};
}

COLORREF ink_for(HWND hwnd, COLORREF normal) { return IsWindowEnabled(hwnd) ? normal : look::kGrayText; }

// The label's one line centred in r; returns where the text went.
Rect centred_text(HWND hwnd, HDC dc, const ButtonState& s, const Rect& r, COLORREF ink) {
    // Measuring and drawing both work on label.shown, so the rectangle returned matches the drawn
    // text. In a width of 60, text 41 wide starts (60 - 41) / 2 = 9 pixels in. Text wider than r
    // starts left of it.
    int tw = look::text_width(s.font, s.label.shown);
    int th = look::line_height(s.font);
    int x = r.left + (r.width() - tw) / 2, y = r.top + (r.height() - th) / 2;
    look::draw_label_text(dc, s.font, s.label, 0, s.label.shown.size(), x, y, ink);
    return {x, y, x + tw, y + th};
}

// Works from the outside in: outline, second ring for a default button, face, raised or sunken
// edges, label, focus frame. Each layer paints over the one before, so the order matters.
void paint_push(HWND hwnd, HDC dc, const ButtonState& s, bool is_default) {
    Rect r = client_of(hwnd);
    // A default button loses two pixels on each side before its face begins. At a width of 3 the
    // face would be 3 - 4 = -1 wide; at 4 it is empty but not inside out.
    if (r.width() < 4 || r.height() < 4) return;
    // This colour stays visible in the four corner pixels that the outline skips.
    fill(dc, r, look::kWindow);
    // Outline with its corners left out, like the rounded corners of 3.1.
    COLORREF k = look::kWindowFrame;
    fill(dc, {r.left + 1, r.top, r.right - 1, r.top + 1}, k);
    fill(dc, {r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, k);
    fill(dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, k);
    fill(dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, k);
    Rect face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    // The second ring makes the outline two pixels thick, and the face shrinks with it so that
    // edges, label and focus frame stay inside. A default button of 60 by 20 goes from a face of
    // (1, 1, 59, 19) to (2, 2, 58, 18).
    if (is_default) {
        look::frame(dc, face, k);
        face = {face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    fill(dc, face, look::kButtonFace);
    int shift = 0;
    if (s.pushed) {
        fill(dc, {face.left, face.top, face.right, face.top + 1}, look::kButtonShadow);
        fill(dc, {face.left, face.top, face.left + 1, face.bottom}, look::kButtonShadow);
        shift = 1;
    } else {
        // The light edges are one pixel thick and stop short of the far corners; the shadow is two
        // pixels thick and starts one pixel in. The face's top right and bottom left pixels
        // therefore keep the face colour, where light and shadow meet.
        fill(dc, {face.left, face.top, face.right - 1, face.top + 1}, look::kButtonHighlight);
        fill(dc, {face.left, face.top, face.left + 1, face.bottom - 1}, look::kButtonHighlight);
        fill(dc, {face.left + 1, face.bottom - 2, face.right, face.bottom}, look::kButtonShadow);
        fill(dc, {face.right - 2, face.top + 1, face.right, face.bottom}, look::kButtonShadow);
    }
    // The whole face is shifted, and the focus frame is built from the rectangle returned, so
    // label and focus frame move together when the button is pressed.
    Rect text = centred_text(hwnd, dc, s, face.offset(shift, shift), ink_for(hwnd, look::kButtonText));
    // The frame stands two pixels off the text at the sides and one above and below. The limits
    // keep it on the face, clear of the edges, when the label is nearly as wide as the button or
    // wider.
    if (s.focused)
        look::dotted_frame(dc, {std::max(text.left - 2, face.left + 1), std::max(text.top - 1, face.top + 1),
                                std::min(text.right + 2, face.right - 2),
                                std::min(text.bottom + 1, face.bottom - 2)});
}

// Uses the width for both directions, so the box must be square, as paint_box makes it. In a box
// of 13, i runs from 2 to 10, which leaves one free pixel between the cross and the frame.
void draw_cross(HDC dc, const Rect& box) {
    for (int i = 2; i < box.width() - 2; ++i) {
        SetPixel(dc, static_cast<int16_t>(box.left + i), static_cast<int16_t>(box.top + i),
                 look::kWindowText);
        SetPixel(dc, static_cast<int16_t>(box.right - 1 - i), static_cast<int16_t>(box.top + i),
                 look::kWindowText);
    }
}

void draw_circle(HDC dc, const Rect& r, COLORREF outline, COLORREF inside) {
    HPEN pen = CreatePen(PS_SOLID, 0, outline);
    HBRUSH brush = CreateSolidBrush(inside);
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
    Ellipse(dc, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
            static_cast<int16_t>(r.bottom));
    // The old pen and brush go back first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void paint_box(HWND hwnd, HDC dc, const ButtonState& s, bool radio) {
    Rect r = client_of(hwnd);
    fill(dc, r, look::kWindow);
    // In a client area 20 high, the box is 13 and starts at (20 - 13) / 2 = 3; in one 9 high it
    // shrinks to 9 and starts at 0.
    int size = std::min(kBoxSize, r.height());
    Rect box{r.left, r.top + (r.height() - size) / 2, r.left + size, r.top + (r.height() - size) / 2 + size};
    COLORREF frame_ink = look::kWindowFrame;
    if (radio) {
        draw_circle(dc, box, frame_ink, s.pushed ? look::kButtonFace : look::kWindow);
        // The dot is a second circle, three pixels in on each side, so 7 across in a box of 13.
        // Outline and inside share one colour, which makes it solid.
        if (s.check)
            draw_circle(dc, {box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, look::kWindowText,
                        look::kWindowText);
    } else {
        look::frame(dc, box, frame_ink);
        Rect inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        fill(dc, inner, s.pushed ? look::kButtonFace : look::kWindow);
        // The value 2 is the third state, shown as a grey block. It must be tested before the
        // plain nonzero test, which would draw it as a cross.
        if (s.check == 2)
            fill(dc, {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, look::kGrayText);
        else if (s.check)
            draw_cross(dc, box);
    }
    int th = look::line_height(s.font);
    int tx = box.right + kBoxGap, ty = r.top + (r.height() - th) / 2;
    look::draw_label_text(dc, s.font, s.label, 0, s.label.shown.size(), tx, ty,
                          ink_for(hwnd, look::kWindowText));
    if (s.focused) {
        int tw = look::text_width(s.font, s.label.shown);
        // The focus frame surrounds the label only, not the box, and is cut to the client area
        // when the label is too long or the control too low.
        look::dotted_frame(dc, {tx - 1, std::max(ty - 1, 0), std::min(tx + tw + 1, r.right),
                                std::min(ty + th + 1, r.bottom)});
    }
}

// The interior is left alone: the group's controls lie over it.
void paint_group(HWND hwnd, HDC dc, const ButtonState& s) {
    Rect r = client_of(hwnd);
    int th = look::line_height(s.font);
    // The top edge starts half a line down, so that it runs through the middle of the title: 8
    // pixels down for a line height of 16.
    look::frame(dc, {r.left, r.top + th / 2, r.right, r.bottom}, look::kWindowFrame);
    if (s.label.shown.empty()) return;
    int tx = r.left + look::average_width(s.font);
    int tw = look::text_width(s.font, s.label.shown);
    // Clears a gap in the top edge, one pixel wider than the title on both sides. It has to come
    // after the frame and before the text.
    fill(dc, {tx - 1, r.top, tx + tw + 1, r.top + th}, look::kWindow);
    look::draw_label_text(dc, s.font, s.label, 0, s.label.shown.size(), tx, r.top,
                          ink_for(hwnd, look::kWindowText));
}

} // namespace

// The kind is asked for at each paint and is not kept in ButtonState. Both check box kinds and the
// three-state box end up in the default case, so None needs its own case to draw nothing.
void paint_button(HWND hwnd, HDC dc, const ButtonState& s) {
    switch (button_kind(hwnd)) {
    case ButtonKind::Push: paint_push(hwnd, dc, s, false); break;
    case ButtonKind::DefPush: paint_push(hwnd, dc, s, true); break;
    case ButtonKind::Radio:
    case ButtonKind::AutoRadio: paint_box(hwnd, dc, s, true); break;
    case ButtonKind::GroupBox: paint_group(hwnd, dc, s); break;
    case ButtonKind::None: break;
    default: paint_box(hwnd, dc, s, false); break;
    }
}

} // namespace pelorin::user::controls
