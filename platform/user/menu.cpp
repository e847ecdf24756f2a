// System menus: the commands a window's system menu offers and their state.
#include <array>
#include <unordered_map>

#include "platform/core/api_guard.h"
#include "platform/core/handles.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

struct SystemMenu {
    std::array<UINT, 7> ids{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_TASKLIST};
    std::array<UINT, 7> flags{};
};

std::unordered_map<HMENU, std::unique_ptr<SystemMenu>>& menus() {
    static std::unordered_map<HMENU, std::unique_ptr<SystemMenu>> m;
    return m;
}

SystemMenu* find_menu(HMENU h) {
    auto it = menus().find(h);
    return it == menus().end() ? nullptr : it->second.get();
}

} // namespace

void free_system_menu(HMENU menu) {
    if (menus().erase(menu)) handles().remove(menu);
}

// MF_GRAYED/MF_DISABLED state of a command, or -1 when the menu lacks it.
int menu_item_flags(HMENU menu, UINT id) {
    SystemMenu* m = find_menu(menu);
    if (!m) return -1;
    for (size_t i = 0; i < m->ids.size(); ++i)
        if (m->ids[i] == id) return static_cast<int>(m->flags[i]);
    return -1;
}

} // namespace pelorin::user

using namespace pelorin;
using namespace pelorin::user;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) try {
    Window* w = find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (!w->system_menu) {
        auto m = std::make_unique<SystemMenu>();
        HMENU h = handles().add(ObjectKind::Menu, m.get());
        if (!h) return 0;
        try {
            menus().emplace(h, std::move(m));
        } catch (...) {
            handles().remove(h);
            throw;
        }
        w->system_menu = h;
    }
    if (revert) {
        if (SystemMenu* m = find_menu(w->system_menu)) m->flags.fill(0);
        return 0;
    }
    return w->system_menu;
}
PELORIN_API_CATCH(0)

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) try {
    SystemMenu* m = find_menu(menu);
    if (!m) return -1;
    for (size_t i = 0; i < m->ids.size(); ++i) {
        if (m->ids[i] != id) continue;
        UINT old = m->flags[i];
        m->flags[i] = flags & (MF_GRAYED | MF_DISABLED);
        return static_cast<BOOL>(old);
    }
    return -1;
}
PELORIN_API_CATCH(-1)
