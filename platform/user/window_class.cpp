// Window classes: registration by name, compared without regard to case.
#include <memory>
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

std::vector<std::unique_ptr<WindowClass>>& classes() {
    static std::vector<std::unique_ptr<WindowClass>> c;
    return c;
}

bool same_name(const std::string& a, LPCSTR b) { return lstrcmpi(a.c_str(), b) == 0; }

} // namespace

const WindowClass* find_class(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : classes())
        if (same_name(c->name, name)) return c.get();
    return nullptr;
}

} // namespace pelorin::user

using namespace pelorin::user;

BOOL RegisterClass(const WNDCLASS* wc) try {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || find_class(wc->lpszClassName)) return FALSE;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    classes().push_back(std::move(c));
    return TRUE;
}
PELORIN_API_CATCH(0)

BOOL UnregisterClass(LPCSTR className, HINSTANCE) try {
    auto& cs = classes();
    for (size_t i = 0; i < cs.size(); ++i) {
        if (same_name(cs[i]->name, className)) {
            // Windows of the class keep their procedure; the record stays alive
            // for them, only the name is freed for reuse.
            cs[i]->name.clear();
            return TRUE;
        }
    }
    return FALSE;
}
PELORIN_API_CATCH(0)
