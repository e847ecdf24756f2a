// The cursor's shape: the system cursors, SetCursor and ShowCursor, and
// WM_SETCURSOR, which asks the window under the cursor what it shows there.
#include <array>

#include "platform/core/api_guard.h"
#include "platform/core/handles.h"
#include "platform/core/runtime.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

using backend::PointerShape;

struct StockCursor {
    WORD id;
    PointerShape shape;
};
constexpr StockCursor kStock[] = {
    {32512, PointerShape::Arrow}, // IDC_ARROW
    {32513, PointerShape::IBeam}, // IDC_IBEAM
    {32514, PointerShape::Wait},  // IDC_WAIT
};
constexpr size_t kStockCount = sizeof kStock / sizeof kStock[0];

// The stock cursors' records live for the run; their handles are made on
// first use.
std::array<HCURSOR, kStockCount>& stock_handles() {
    static std::array<HCURSOR, kStockCount> h{};
    return h;
}

HCURSOR stock_cursor(size_t i) {
    HCURSOR& h = stock_handles()[i];
    if (!h) h = handles().add(ObjectKind::Cursor, const_cast<StockCursor*>(&kStock[i]));
    return h;
}

PointerShape shape_of(HCURSOR cursor) {
    const auto* c = handles().get_as<StockCursor>(cursor, ObjectKind::Cursor);
    return c ? c->shape : PointerShape::Hidden;
}

struct CursorState {
    bool started = false;
    HCURSOR current = 0;
    int show_count = 0;
    int asking = 0; // inside WM_SETCURSOR: the shape is shown once it is answered
    bool stale = false;
    bool applied_known = false;
    PointerShape applied = PointerShape::Arrow;
};

CursorState& state() {
    static CursorState s;
    // Windows starts with the arrow.
    if (!s.started) {
        s.started = true;
        s.current = stock_cursor(0);
    }
    return s;
}

// Hands the shape to the display when it changed.
void apply() {
    CursorState& s = state();
    if (s.asking > 0) return;
    const PointerShape shape = s.show_count >= 0 ? shape_of(s.current) : PointerShape::Hidden;
    if (s.applied_known && s.applied == shape) return;
    backend::Backend* b = current_backend();
    if (!b) return;
    b->set_cursor(shape);
    s.applied = shape;
    s.applied_known = true;
}

// The outermost disabled window among w and its parents, if any: input
// there is lost, and the cursor is that window's to set.
Window* disabled_holder(Window* w) {
    Window* found = nullptr;
    for (Window* a = w; a; a = a->is_child() ? find(a->parent) : nullptr)
        if (!a->enabled()) found = a;
    return found;
}

bool button_down(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
           msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

} // namespace

void set_cursor_for(Point p, UINT mouse_message) {
    HWND target = GetCapture();
    int16_t hit = HTCLIENT;
    if (!target) {
        Window* under = find(WindowFromPoint(POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)}));
        if (!under) return;
        if (Window* holder = disabled_holder(under)) {
            target = holder->hwnd;
            hit = HTERROR;
        } else {
            target = under->hwnd;
            hit = static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
        }
    }
    if (!find(target)) return;
    CursorState& s = state();
    ++s.asking;
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), mouse_message));
    --s.asking;
    apply();
}

void cursor_window_changed() { state().stale = true; }

void reset_cursor() { state() = CursorState{}; }

bool refresh_cursor() {
    CursorState& s = state();
    if (!s.stale || !current_backend()) return false;
    s.stale = false;
    set_cursor_for(known_cursor(), WM_MOUSEMOVE);
    return true;
}

LRESULT default_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    // The parent has the first word over its children's cursor.
    if (Window* p = w->is_child() ? find(w->parent) : nullptr)
        if (SendMessage(p->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // Asked on behalf of a child: the child's own default answers.
    if (static_cast<HWND>(wParam) != hwnd) return FALSE;
    const auto hit = static_cast<int16_t>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        if (!w->cls || !w->cls->cursor) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    if (hit == HTERROR && button_down(HIWORD(lParam))) MessageBeep(0);
    SetCursor(stock_cursor(0));
    return FALSE;
}

} // namespace pelorin::user

using namespace pelorin;
using namespace pelorin::user;

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) try {
    // The program has no cursors of its own: only the stock ones load.
    if (!IS_INTRESOURCE(name)) return 0;
    const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (size_t i = 0; i < kStockCount; ++i)
        if (kStock[i].id == id) return stock_cursor(i);
    return 0;
}
PELORIN_API_CATCH(0)

HCURSOR SetCursor(HCURSOR cursor) try {
    CursorState& s = state();
    HCURSOR old = s.current;
    s.current = shape_of(cursor) == backend::PointerShape::Hidden ? 0 : cursor;
    apply();
    return old;
}
PELORIN_API_CATCH(0)

int16_t ShowCursor(BOOL show) try {
    CursorState& s = state();
    s.show_count += show ? 1 : -1;
    apply();
    return static_cast<int16_t>(s.show_count);
}
PELORIN_API_CATCH(0)
