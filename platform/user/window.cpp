// Window records, creation and destruction.
#include "platform/user/window.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/handles.h"
#include "platform/core/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/resources.h"
#include "platform/text/font.h"
#include "platform/user/device.h"
#include "platform/user/lock.h"

namespace pelorin::user {

namespace {

// Owns the window records; the handle table holds only plain pointers. Each record is allocated on
// its own, so a Window* stays valid when the map grows, until drop_record erases it.
std::unordered_map<HWND, std::unique_ptr<Window>>& windows() {
    static std::unordered_map<HWND, std::unique_ptr<Window>> w;
    return w;
}

// The window's icon, for a window manager to show: the class icon, else the
// program's first icon.
void give_icon(Window& w) {
    HICON icon = w.cls ? w.cls->icon : 0;
    const RESOURCES& res = kernel::program_resources();
    if (!icon && res.icons && res.iconCount) icon = LoadIcon(w.instance, MAKEINTRESOURCE(res.icons[0].id));
    if (const Surface* s = gdi::icon_surface(icon)) w.toplevel->set_icon(*s);
}

backend::TopLevelAttributes attributes_for(const Window& w) {
    backend::TopLevelAttributes attributes;
    attributes.role = lock::role_for(w);
    attributes.rect = device_rect(&w);
    attributes.title_utf8 = text::sjis_to_utf8(w.text);
    attributes.managed = has_caption(&w);
    // An owner that has a record but no surface, such as the one from foreign_desktop_window(),
    // leaves the owner pointer null and sets the foreign flag.
    if (Window* o = find(w.owner)) {
        attributes.owner = root_of(o)->toplevel.get();
        attributes.owner_is_foreign = attributes.owner == nullptr;
    }
    return attributes;
}

// Builds a record and enters it in both the handle table and the map. It sends no messages and
// makes no surface; the result is null when no handle could be had.
Window* make_record(const WindowClass* cls, DWORD exstyle, LPCSTR name, DWORD style, Rect rect, HWND parent,
                    HMENU menu, HINSTANCE instance) {
    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // Visibility lives in the visible field alone. The bit is kept out of style, and GetWindowLong
    // adds it back from the field.
    w->style = style & ~WS_VISIBLE;
    w->exstyle = exstyle;
    w->instance = instance;
    w->text = name ? name : "";
    w->rect = rect;
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child window the menu argument carries its id.
        w->id = static_cast<int16_t>(menu);
        w->client = {0, 0, rect.width(), rect.height()};
        if (style & WS_BORDER) w->client = {1, 1, rect.width() - 1, rect.height() - 1};
    } else {
        Window* o = find(parent);
        // The owner is raised to its top-level window: a dialog created with a button as parent is
        // owned by the window that holds the button.
        w->owner = o ? root_of(o)->hwnd : 0;
        w->client = client_area_for(style, exstyle, {rect.width(), rect.height()});
    }
    HWND h = handles().add(ObjectKind::Window, w.get());
    if (!h) return nullptr;
    w->hwnd = h;
    Window* raw = w.get();
    try {
        windows().emplace(h, std::move(w));
    } catch (...) {
        // The handle was added before the map took the record, so it must go too, or the table
        // would point at freed memory.
        handles().remove(h);
        throw;
    }
    return raw;
}

// Frees the record, so w must not be used afterwards. The handle is copied first because the
// record that holds it goes with the erase.
void drop_record(Window* w) {
    HWND h = w->hwnd;
    lock::forget(h);
    handles().remove(h);
    windows().erase(h);
}

} // namespace

Window* find(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : it->second.get();
}

// Climbs by parent, not by owner. If a parent is no longer found, the last window reached is
// returned; null gives null.
Window* root_of(Window* w) {
    while (w && w->is_child()) {
        Window* p = find(w->parent);
        if (!p) break;
        w = p;
    }
    return w;
}

// Each step adds the child's place in its parent and then the parent's client offset. A child at
// (10, 20) with client offset (1, 1), in a top-level window whose client area starts at (4, 23),
// gives (15, 44).
Point client_origin_in_surface(const Window* w) {
    Point p{w->client.left, w->client.top};
    while (w->is_child()) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        const Window* parent = find(w->parent);
        if (!parent) break;
        p.x += parent->client.left;
        p.y += parent->client.top;
        w = parent;
    }
    return p;
}

// Starts with the window's own client area and cuts it by the client area of each ancestor, up to
// and including the top-level window. A child reaching from 50 to 150 in a parent whose client
// area ends at 120 is cut at 120. A top-level window skips the loop.
Rect client_clip_in_surface(const Window* w) {
    Point o = client_origin_in_surface(w);
    Rect clip{o.x, o.y, o.x + w->client.width(), o.y + w->client.height()};
    for (const Window* p = find(w->parent); w->is_child() && p;
         p = p->is_child() ? find(p->parent) : nullptr) {
        Point po = client_origin_in_surface(p);
        clip = clip.intersect({po.x, po.y, po.x + p->client.width(), po.y + p->client.height()});
        if (!p->is_child()) break;
        w = p;
    }
    return clip;
}

Point client_origin_on_screen(const Window* w) {
    Point o = client_origin_in_surface(w);
    const Window* r = root_of(const_cast<Window*>(w));
    return {o.x + r->rect.left, o.y + r->rect.top};
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a
// plain nonzero test would also accept a window with just a border.
bool has_caption(const Window* w) { return !w->is_child() && (w->style & WS_CAPTION) == WS_CAPTION; }

Rect client_area_for(DWORD style, DWORD exstyle, Size s) {
    // A window manager's frame and caption stand outside the window.
    if ((style & WS_CAPTION) == WS_CAPTION && current_backend() && current_backend()->decorates_windows())
        return {0, 0, s.width, s.height};
    int frame = 0;
    if ((style & DS_MODALFRAME) || (exstyle & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME))
        frame = 4;
    else if (style & (WS_BORDER | WS_DLGFRAME))
        frame = 1;
    // The caption takes 19 rows here, one less than the metric of 20. A captioned 200 by 100
    // window with a frame of 4 gets the client area (4, 23, 196, 96).
    int caption = ((style & WS_CAPTION) == WS_CAPTION) ? GetSystemMetrics(SM_CYCAPTION) - 1 : 0;
    Rect r{frame, frame + caption, s.width - frame, s.height - frame};
    // A window smaller than its frame and caption gets an empty client area, not one with negative
    // width or height.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool terminating_flag = false;
bool terminating() { return terminating_flag; }

// Creates the record and, for a top-level window, its surface.
Window* create_window(DWORD exstyle, LPCSTR className, LPCSTR name, DWORD style, Rect rect, HWND parent,
                      HMENU menu, HINSTANCE instance) {
    const WindowClass* cls = find_class(className);
    if (!cls || !current_backend()) return nullptr;
    // These checks come before make_record, so a refusal leaves nothing to undo.
    if ((style & WS_CHILD) && !find(parent)) return nullptr;
    Window* w = make_record(cls, exstyle, name, style, rect, parent, menu, instance);
    if (!w) return nullptr;
    try {
        if (w->is_child()) {
            // The end of the list is the top, so a new child lies above its siblings. A child has
            // no surface of its own and is finished here.
            find(parent)->children.push_back(w->hwnd);
            return w;
        }
        backend::TopLevelAttributes attributes = attributes_for(*w);
        // A saver gets a surface only if begin_saver agrees. Otherwise toplevel stays null, and
        // the record is dropped below just as when the backend makes no surface.
        if (attributes.role != backend::Role::Saver || lock::begin_saver(w->hwnd))
            w->toplevel = current_backend()->create_toplevel(attributes);
        if (!w->toplevel) {
            drop_record(w);
            return nullptr;
        }
        w->toplevel->surface().set_track_dirty(true);
        if (attributes.managed) give_icon(*w);
        raise(w);
    } catch (...) {
        // Out of memory half way: no record, surface or stacking place stays.
        drop_record(w);
        sync_stacking();
        throw;
    }
    return w;
}

// The last step of destruction, without any messages; DestroyWindow sends those first. The
// parent's list and the drawing code must let go of the window before drop_record frees it and its
// surface.
void destroy_record(Window* w) {
    if (Window* p = find(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
    if (w->toplevel) gdi::detach_surface(&w->toplevel->surface());
    if (w->system_menu) free_system_menu(w->system_menu);
    drop_record(w);
}

namespace {
LRESULT foreign_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
} // namespace

HWND foreign_desktop_window() {
    // Static because the record keeps a pointer to its class.
    static const WindowClass cls{"#ForeignDesktopWindow", 0, foreign_proc, 0, 0, 0, 0};
    static HWND handle = 0;
    // The record is made on first use and kept; if it has been destroyed since, a new one is made.
    if (find(handle)) return handle;
    Window* w = make_record(&cls, 0, "", WS_POPUP, {}, 0, 0, 0);
    handle = w ? w->hwnd : 0;
    return handle;
}

// Windows already being destroyed are passed over, which lets DestroyWindow call this in a loop
// until it returns 0. The map has no order, so neither has the choice among several.
HWND first_owned_window(HWND owner) {
    for (auto& [h, w] : windows())
        if (w->owner == owner && !w->destroying) return h;
    return 0;
}

void for_each_owned_window(HWND owner, void (*f)(HWND)) {
    // Inserting or erasing a record during this walk could invalidate the map's iterator, hence
    // the rule that f does neither.
    for (auto& [h, w] : windows())
        if (w->owner == owner && !w->destroying) f(h);
}

} // namespace pelorin::user
