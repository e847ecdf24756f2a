// Drawing pieces shared by the dialog manager's controls, message boxes and
// the window frame: the colours of Windows 3.1's default scheme, simple
// shapes, the dialog fonts' measures, and labels with a mnemonic.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/geometry.h"
#include "win16.h"

namespace pelorin::text {
class Font;
} // namespace pelorin::text

namespace pelorin::user::look {

// Windows 3.1 "Windows Default" colours. Dialogs and message boxes take the
// window colour (white); only push buttons are grey.
inline constexpr COLORREF kWindow = RGB(255, 255, 255);
inline constexpr COLORREF kWindowText = RGB(0, 0, 0);
inline constexpr COLORREF kWindowFrame = RGB(0, 0, 0);
inline constexpr COLORREF kButtonFace = RGB(192, 192, 192);
inline constexpr COLORREF kButtonShadow = RGB(128, 128, 128);
inline constexpr COLORREF kButtonHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kButtonText = RGB(0, 0, 0);
inline constexpr COLORREF kGrayText = RGB(128, 128, 128);
inline constexpr COLORREF kHighlight = RGB(0, 0, 128);
inline constexpr COLORREF kHighlightText = RGB(255, 255, 255);
inline constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
inline constexpr COLORREF kCaptionText = RGB(255, 255, 255);
inline constexpr COLORREF kInactiveCaption = RGB(255, 255, 255);
inline constexpr COLORREF kInactiveCaptionText = RGB(0, 0, 0);

// A GDI object deleted when it goes out of scope, unless released first:
// what a routine made stays no longer than the routine when it fails.
class OwnedObject {
public:
    explicit OwnedObject(HGDIOBJ object = 0) : object_(object) {}
    ~OwnedObject() {
        if (object_) DeleteObject(object_);
    }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;
    HGDIOBJ get() const { return object_; }
    HGDIOBJ release() { return std::exchange(object_, 0); }

private:
    HGDIOBJ object_;
};

// BeginPaint and EndPaint around a scope, and a window DC released at its
// end, for drawing that may fail half way.
class Painting {
public:
    explicit Painting(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~Painting() { EndPaint(hwnd_, &ps_); }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

class HeldDc {
public:
    HeldDc(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
    ~HeldDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    HeldDc(const HeldDc&) = delete;
    HeldDc& operator=(const HeldDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

void fill(HDC dc, const Rect& r, COLORREF color);
// A one-pixel outline just inside r.
void frame(HDC dc, const Rect& r, COLORREF color);
// The focus rectangle: every other pixel of an outline just inside r.
void dotted_frame(HDC dc, const Rect& r, COLORREF color = kWindowText);

// The engine font behind a font handle; the system font for 0 or a bad handle.
const text::Font& font_of(HFONT font);
int text_width(HFONT font, std::string_view sjis);
int line_height(HFONT font);
int ascent(HFONT font);
int average_width(HFONT font);

// Byte length of the character at i (2 for a complete double-byte pair).
size_t char_length(std::string_view sjis, size_t i);

// A label as shown: 0x1E marks the mnemonic letter after it, 0x1F hides the
// half-width katakana after it, the letter's twin that a keyboard in kana
// mode types.
struct Label {
    std::string shown;
    int underline = -1; // byte offset in shown of the mnemonic letter
    char mnemonic = 0;  // upper case; 0 when there is none
    char kana = 0;      // the katakana byte; 0 when there is none
};
Label parse_label(std::string_view text);
char mnemonic_of(std::string_view text);
char upper_ascii(char c);
// A half-width katakana byte (of JIS X 0201, kept as it is in Shift_JIS).
bool is_half_width_kana(char c);
// Whether a typed character (a letter, a digit or a katakana byte) is the
// label's mnemonic.
bool is_mnemonic(const Label& label, char typed);

// Draws shown[begin, end) with its top left at x, y over what is there,
// underlining the mnemonic letter when it falls inside.
void draw_label_text(HDC dc, HFONT font, const Label& label, size_t begin, size_t end, int x, int y,
                     COLORREF ink);

// A DC whose origin is a child window's outer corner and whose clip is the
// whole child (border included), for controls that draw their own border.
HDC open_frame_dc(HWND hwnd);

} // namespace pelorin::user::look
