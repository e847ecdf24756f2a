/*
 * Builds, paints and hit-tests the popup window of a system menu. open_popup measures the items,
 * places the window and hangs a PopupState on it, which painting and selection find again through
 * popup_state. No layout is stored: painting, hit-testing and invalidating each recompute it with
 * lay_out and item_rect, so what is drawn and what a point hits agree. Whether an item is greyed
 * or can be chosen is read from the owner's system menu at the time of asking.
 */
#include "platform/user/menu_popup.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/display.h"
#include "platform/user/look.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

namespace pelorin::user::menu {

namespace {

constexpr char kPopupClass[] = "#32768";
constexpr int kShadow = 2; // the dark band right of and below the menu
constexpr int kBorder = 1;

struct PopupState {
    // The window whose system menu supplies the item flags.
    HWND owner = 0;
    // Index into system_items(), or -1 when nothing is lit.
    int selected = -1;
};

// Sizes in pixels of the system font, as Windows 3.1 spaces its menus.
struct Layout {
    int item_height;
    int separator_height;
    int label_x;    // room for a check mark on the left
    int shortcut_x; // where the keys shown at the right begin
    Size size;      // border and shadow included
};

// Labels are measured without their marks, and the widest label sets where the shortcuts begin.
// With line height 16 and average width 8, items are 18 high and the separator 8, so three items,
// one separator and the border make 64, or 66 with the shadow. Labels 100 wide put shortcuts at 17
// + 100 + 24 = 141; shortcuts 64 wide make the whole 224 wide.
Layout lay_out() {
    const int lh = look::line_height(0), aw = look::average_width(0);
    Layout l{lh + 2, lh / 2, kBorder + 2 * aw, 0, {}};
    int labels = 0, shortcuts = 0, height = 2 * kBorder;
    for (const Item& it : system_items()) {
        labels = std::max(labels, look::text_width(0, look::parse_label(it.label).shown));
        shortcuts = std::max(shortcuts, look::text_width(0, it.shortcut));
        height += it.id ? l.item_height : l.separator_height;
    }
    l.shortcut_x = l.label_x + labels + 3 * aw;
    l.size = {l.shortcut_x + shortcuts + 2 * aw + kBorder + kShadow, height + kShadow};
    return l;
}

// Sums the heights of the items above, so index must be a valid one. With 18-pixel items and an
// 8-pixel separator, index 2 spans y 37 to 45.
Rect item_rect(const Layout& l, int index) {
    int y = kBorder;
    auto items = system_items();
    for (int i = 0; i < index; ++i)
        y += items[static_cast<size_t>(i)].id ? l.item_height : l.separator_height;
    int h = items[static_cast<size_t>(index)].id ? l.item_height : l.separator_height;
    return {kBorder, y, l.size.width - kShadow - kBorder, y + h};
}

LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

std::shared_ptr<PopupState> popup_state(HWND popup) {
    Window* w = find(popup);
    // The dialog pointer carries no type, so the cast is right only for windows run by popup_proc.
    // The result is null until open_popup has attached the state.
    if (!w || w->proc != popup_proc || !w->dialog) return nullptr;
    return std::static_pointer_cast<PopupState>(w->dialog);
}

UINT flags_of(HWND owner, int index) {
    // An owner that is gone, a system menu not yet created and the separator's -1 all come out as
    // 0, that is, enabled.
    Window* o = find(owner);
    int f = o && o->system_menu
                ? menu_item_flags(o->system_menu, system_items()[static_cast<size_t>(index)].id)
                : 0;
    return f > 0 ? static_cast<UINT>(f) : 0;
}

void paint_item(HDC dc, const Layout& l, const PopupState& s, int index) {
    const Item& it = system_items()[static_cast<size_t>(index)];
    Rect r = item_rect(l, index);
    if (!it.id) {
        look::fill(dc, r, look::kWindow);
        int y = r.top + r.height() / 2;
        look::fill(dc, {r.left, y, r.right, y + 1}, look::kWindowText);
        return;
    }
    bool lit = s.selected == index;
    look::fill(dc, r, lit ? look::kHighlight : look::kWindow);
    // Grey wins over the highlight ink, so a greyed item stays grey on the lit bar too.
    COLORREF ink = (flags_of(s.owner, index) & MF_GRAYED) ? look::kGrayText
                   : lit                                  ? look::kHighlightText
                                                          : look::kWindowText;
    int y = r.top + (r.height() - look::line_height(0)) / 2;
    look::Label label = look::parse_label(it.label);
    look::draw_label_text(dc, 0, label, 0, label.shown.size(), l.label_x, y, ink);
    // Shortcut text is not parsed: underline keeps its default of -1 and no letter is underlined.
    look::Label keys{it.shortcut};
    look::draw_label_text(dc, 0, keys, 0, keys.shown.size(), l.shortcut_x, y, ink);
}

void paint(HDC dc, const PopupState& s) {
    Layout l = lay_out();
    Rect body{0, 0, l.size.width - kShadow, l.size.height - kShadow};
    look::frame(dc, body, look::kWindowFrame);
    // Both bands start kShadow in from the body's corner, so the shadow looks offset. For a 224 by
    // 66 window the right band covers x 222 to 224, y 2 to 66, and the two end corners stay
    // unpainted.
    look::fill(dc, {body.right, kShadow, l.size.width, l.size.height}, look::kButtonShadow);
    look::fill(dc, {kShadow, body.bottom, body.right, l.size.height}, look::kButtonShadow);
    for (int i = 0; i < item_count(); ++i) paint_item(dc, l, s, i);
}

LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        // Constructed before the state is checked, so the update region is validated even when
        // there is nothing to draw.
        look::Painting painting(hwnd);
        auto s = popup_state(hwnd);
        if (HDC dc = painting.dc(); dc && s) paint(dc, *s);
        return 0;
    }
    // Reports the background as erased, since the frame and the item strips fill the whole body
    // themselves.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void register_class() {
    // The class outlives a popup, so later openings find it already registered.
    if (find_class(kPopupClass)) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = popup_proc;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
}

// Under the box, kept on the screen; above the box when it does not fit below.
Point place(const Window& owner, Size size) {
    // client is relative to the window's own corner, so its left is the frame's thickness and its
    // top is where the caption ends. The box has no width, as only its left, top and bottom are
    // used.
    const int frame = owner.client.left;
    const Rect box{owner.rect.left + frame, owner.rect.top + frame, owner.rect.left + frame,
                   owner.rect.top + owner.client.top};
    const Size screen = gdi::display().size();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
    // when the menu is wider than the screen.
    int x = std::clamp(box.left, 0, std::max(0, screen.width - size.width));
    int y = box.bottom;
    // On a screen 480 high, a 66-high menu under a box spanning 404 to 424 would end at 490, so it
    // goes to 404 - 66 = 338.
    if (y + size.height > screen.height) y = std::max(0, box.top - size.height);
    return {x, y};
}

} // namespace

int item_count() { return static_cast<int>(system_items().size()); }

HWND open_popup(HWND owner) {
    Window* o = find(owner);
    if (!o) return 0;
    register_class();
    Layout l = lay_out();
    Point at = place(*o, l.size);
    // Made first: once the window is there, nothing more can fail.
    auto s = std::make_shared<PopupState>();
    s->owner = owner;
    HWND popup = CreateWindowEx(0, kPopupClass, "", WS_POPUP, static_cast<int16_t>(at.x),
                                static_cast<int16_t>(at.y), static_cast<int16_t>(l.size.width),
                                static_cast<int16_t>(l.size.height), owner, 0, o->instance, nullptr);
    Window* w = find(popup);
    // Also covers a failed creation, as the handle is then 0.
    if (!w) return 0;
    // Attached before the window is shown, because painting without a state draws nothing.
    w->dialog = std::move(s);
    ShowWindow(popup, SW_SHOWNA);
    return popup;
}

void close_popup(HWND popup) {
    // A handle that is stale or belongs to some other kind of window is ignored rather than
    // destroyed.
    if (popup_state(popup)) DestroyWindow(popup);
}

int item_at(Point client) {
    Layout l = lay_out();
    // Points on the border or the shadow lie in no item's strip and fall through to -1.
    for (int i = 0; i < item_count(); ++i)
        if (item_rect(l, i).contains(client)) return system_items()[static_cast<size_t>(i)].id ? i : -1;
    return -1;
}

int selected(HWND popup) {
    auto s = popup_state(popup);
    return s ? s->selected : -1;
}

void select(HWND popup, int index) {
    auto s = popup_state(popup);
    if (!s || s->selected == index) return;
    Layout l = lay_out();
    // Both the strip losing the highlight and the one gaining it need repainting; -1 on either
    // side has no strip. index must be -1 or a valid item.
    for (int i : {s->selected, index}) {
        if (i < 0) continue;
        Rect r = item_rect(l, i);
        RECT rr{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                static_cast<int16_t>(r.bottom)};
        InvalidateRect(popup, &rr, FALSE);
    }
    s->selected = index;
}

bool choosable(HWND owner, int index) {
    // The range test comes first because indexing a span is unchecked.
    if (index < 0 || index >= item_count() || !system_items()[static_cast<size_t>(index)].id) return false;
    return (flags_of(owner, index) & (MF_GRAYED | MF_DISABLED)) == 0;
}

int item_of(UINT id) {
    // The test on id keeps 0 from matching the separator.
    for (int i = 0; i < item_count(); ++i)
        if (id && system_items()[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

int item_with_mnemonic(char key) {
    // key is compared as it stands: 'C' finds item 1, 'c' finds nothing.
    for (int i = 0; i < item_count(); ++i)
        if (look::mnemonic_of(system_items()[static_cast<size_t>(i)].label) == key) return i;
    return -1;
}

} // namespace pelorin::user::menu
