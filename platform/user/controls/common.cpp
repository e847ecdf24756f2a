// Registration of the control classes and their notifications.
#include "platform/user/controls/controls.h"

namespace pelorin::user::controls {

void register_classes() {
    // Makes repeated calls harmless: after the first pass the classes are not registered again.
    static bool done = false;
    if (done) return;
    struct {
        const char* name;
        WNDPROC proc;
        LPCSTR cursor;
    } const kinds[] = {{kButtonClass, button_proc, IDC_ARROW},
                       {kEditClass, edit_proc, IDC_IBEAM},
                       {kStaticClass, static_proc, IDC_ARROW}};
    for (const auto& k : kinds) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = k.proc;
        wc.hCursor = LoadCursor(0, k.cursor);
        wc.lpszClassName = k.name;
        RegisterClass(&wc);
    }
    done = true;
}

void notify_parent(HWND control, WORD code) {
    Window* w = find(control);
    if (!w || !w->is_child()) return;
    // SendMessage returns only after the parent has handled the notification, and the parent may
    // destroy the control meanwhile. Callers must not count on the window still existing
    // afterwards.
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, code));
}

} // namespace pelorin::user::controls
