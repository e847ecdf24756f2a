// System menus: the commands a window's system menu offers and their state.
#include "platform/user/menu.h"

#include <array>
#include <unordered_map>

#include "platform/core/api_guard.h"
#include "platform/core/handles.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

// 移動(M), 閉じる(C) Alt+F4, a separator, 切り替え(W)... Ctrl+Esc.
constexpr std::array<menu::Item, 4> kItems = {{
    {SC_MOVE,
     "\x88\xda\x93\xae(\x1e"
     "M)",
     ""},
    {SC_CLOSE,
     "\x95\xc2\x82\xb6\x82\xe9(\x1e"
     "C)",
     "Alt+F4"},
    {0, "", ""},
    {SC_TASKLIST,
     "\x90\xd8\x82\xe8\x91\xd6\x82\xa6(\x1e"
     "W)...",
     "Ctrl+Esc"},
}};

struct SystemMenu {
    // Runs parallel to kItems, one entry per index; 0 means enabled.
    std::array<UINT, kItems.size()> flags{};
};

int index_of(UINT id) {
    // Id 0 is refused because the separator carries it and would otherwise be found as a command.
    for (size_t i = 0; i < kItems.size(); ++i)
        if (id != 0 && kItems[i].id == id) return static_cast<int>(i);
    return -1;
}

std::unordered_map<HMENU, std::unique_ptr<SystemMenu>>& menus() {
    // This map owns the menus; the handle table is given a bare pointer, so an entry has to leave
    // both together.
    static std::unordered_map<HMENU, std::unique_ptr<SystemMenu>> m;
    return m;
}

SystemMenu* find_menu(HMENU h) {
    auto it = menus().find(h);
    return it == menus().end() ? nullptr : it->second.get();
}

} // namespace

void free_system_menu(HMENU menu) {
    // erase returns 0 for a handle that is not in the map, and the handle table is then left
    // alone.
    if (menus().erase(menu)) handles().remove(menu);
}

// MF_GRAYED/MF_DISABLED state of a command, or -1 when the menu lacks it.
int menu_item_flags(HMENU menu, UINT id) {
    SystemMenu* m = find_menu(menu);
    int i = index_of(id);
    if (!m || i < 0) return -1;
    return static_cast<int>(m->flags[static_cast<size_t>(i)]);
}

std::span<const menu::Item> menu::system_items() { return kItems; }

} // namespace pelorin::user

using namespace pelorin;
using namespace pelorin::user;

HMENU GetSystemMenu(HWND hwnd, BOOL revert) try {
    Window* w = find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (!w->system_menu) {
        auto m = std::make_unique<SystemMenu>();
        // The object is created on the first request, even when that request is a revert.
        HMENU h = handles().add(ObjectKind::Menu, m.get());
        if (!h) return 0;
        try {
            menus().emplace(h, std::move(m));
        } catch (...) {
            // The menu object dies as the exception leaves, so its handle must go first or it
            // would point at freed memory.
            handles().remove(h);
            throw;
        }
        // Stored last: after a failure the window still has no menu, and the next call tries
        // again.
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
    int i = index_of(id);
    if (!m || i < 0) return -1;
    UINT& state = m->flags[static_cast<size_t>(i)];
    UINT old = state;
    // Other bits, such as MF_BYPOSITION, are dropped. Greying an enabled item returns 0, and
    // enabling it again returns MF_GRAYED.
    state = flags & (MF_GRAYED | MF_DISABLED);
    return static_cast<BOOL>(old);
}
PELORIN_API_CATCH(-1)
