// The single-line edit control's state, shared by its two files.
#pragma once

#include <string>

#include "platform/user/controls/controls.h"

namespace pelorin::user::controls {

inline constexpr size_t kDefaultEditLimit = 30000;

struct EditState {
    std::string text;  // Shift_JIS, never split inside a double-byte pair
    size_t caret = 0;  // byte offsets at character boundaries
    size_t anchor = 0; // the other end of the selection
    size_t limit = kDefaultEditLimit;
    BYTE lead = 0;     // a lead byte typed, waiting for its trail byte
    char password = 0; // the mark shown for each byte; 0 shows the text
    bool focused = false;
    int scroll = 0; // pixels of the text scrolled out at the left
    HFONT font = 0;

    EditState() = default;
    EditState(const EditState&) = delete;
    EditState& operator=(const EditState&) = delete;
    // What was typed (a password, perhaps) does not stay behind in freed memory.
    ~EditState() {
        text.resize(text.capacity());
        volatile char* p = text.data();
        for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    }

    size_t sel_begin() const { return std::min(caret, anchor); }
    size_t sel_end() const { return std::max(caret, anchor); }
    std::string shown() const { return password ? std::string(text.size(), password) : text; }
};

void paint_edit(HWND hwnd, HDC dc, EditState& s);
// The width of bytes of the text as the field shows them (marks for a
// password); widths add up, so pieces may be measured apart.
int shown_width(const EditState& s, std::string_view bytes);
// Whether a text that wide fits inside the field with the caret after it;
// an edit without ES_AUTOHSCROLL takes no more than fits.
bool fits_field(HWND hwnd, int width);
// The character boundary nearest to x (client coordinates).
size_t edit_hit(const EditState& s, int x);

} // namespace pelorin::user::controls
