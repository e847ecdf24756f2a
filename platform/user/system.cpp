// System metrics, the cursor's position, registered messages and the beep.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/user/device.h"
#include "platform/user/window.h"

using namespace pelorin;

namespace {
// Names in order of registration. A name's index is its message number less 0xC000, so removing or
// reordering entries would change numbers already handed out.
std::vector<std::string>& registered() {
    static std::vector<std::string> r;
    return r;
}
} // namespace

int16_t GetSystemMetrics(int16_t index) try {
    Size s = gdi::display().size();
    switch (index) {
    case SM_CXSCREEN: return static_cast<int16_t>(s.width);
    case SM_CYSCREEN: return static_cast<int16_t>(s.height);
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0; // SM_PENWINDOWS too: no pen extensions
    }
}
PELORIN_API_CATCH(0)

namespace pelorin::user {
namespace {
Point g_known_cursor;
bool g_cursor_known = false;
} // namespace
void note_cursor(Point p) {
    g_known_cursor = p;
    g_cursor_known = true;
}
// The backend is asked only until some position has been noted; afterwards the noted one is
// returned. Without a backend the flag stays false, so a later call tries again.
Point known_cursor() {
    if (!g_cursor_known && current_backend())
        note_cursor(pointer_to_logical(current_backend()->cursor_pos()));
    return g_known_cursor;
}
} // namespace pelorin::user

void GetCursorPos(POINT* pt) try {
    if (!pt) return;
    Point p =
        current_backend() ? pelorin::user::pointer_to_logical(current_backend()->cursor_pos()) : Point{};
    pelorin::user::note_cursor(p);
    *pt = POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}
PELORIN_API_CATCH()

void SetCursorPos(int16_t x, int16_t y) try {
    if (!current_backend()) return;
    Size s = gdi::display().size();
    // Keeps the cursor on the display: at a width of 640, x = 700 becomes 639. The inner max holds
    // the upper bound at 0 or more, as std::clamp needs a range that is not inverted.
    int cx = std::clamp<int>(x, 0, std::max(0, s.width - 1));
    int cy = std::clamp<int>(y, 0, std::max(0, s.height - 1));
    current_backend()->warp_cursor(pelorin::user::pointer_to_device({cx, cy}));
    pelorin::user::note_cursor({cx, cy});
}
PELORIN_API_CATCH()

UINT RegisterWindowMessage(LPCSTR name) try {
    if (!name || !*name) return 0;
    auto& r = registered();
    // The comparison ignores case, so a name registered twice gets its first number back. The
    // first name gets 0xC000, the third 0xC002.
    for (size_t i = 0; i < r.size(); ++i)
        if (lstrcmpi(r[i].c_str(), name) == 0) return static_cast<UINT>(0xC000 + i);
    // With 0x3FFF names stored, the last number given out is 0xFFFE. After that new names get 0,
    // while known ones are still found above.
    if (r.size() >= 0x3FFF) return 0;
    r.emplace_back(name);
    return static_cast<UINT>(0xC000 + r.size() - 1);
}
PELORIN_API_CATCH(0)

void MessageBeep(UINT) try {
    if (current_backend()) current_backend()->beep();
}
PELORIN_API_CATCH()
