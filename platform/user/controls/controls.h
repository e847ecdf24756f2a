// The standard controls of dialogs: buttons (push, check, radio, group box),
// statics (text, icon, rectangles and frames) and single-line edits. Each
// keeps its state in its window record's slot.
#pragma once

#include <memory>

#include "platform/user/window.h"
#include "win16.h"

namespace pelorin::user::controls {

inline constexpr char kButtonClass[] = "BUTTON";
inline constexpr char kEditClass[] = "EDIT";
inline constexpr char kStaticClass[] = "STATIC";

// Registers the three classes once.
void register_classes();

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_COMMAND to the control's parent: wParam the id, lParam (hwnd, code).
void notify_parent(HWND control, WORD code);

// The state a control keeps in its record; null when hwnd is not of the class
// whose procedure is given.
// Handlers hold the shared pointer, so a control destroyed by what its
// notification set off leaves them nothing dangling.
template <class T>
std::shared_ptr<T> state(HWND hwnd, WNDPROC proc) {
    Window* w = find(hwnd);
    if (!w || w->proc != proc || !w->dialog) return nullptr;
    return std::static_pointer_cast<T>(w->dialog);
}
template <class T>
void make_state(HWND hwnd) {
    if (Window* w = find(hwnd)) w->dialog = std::make_shared<T>();
}

// Buttons, as the dialog manager sees them.
enum class ButtonKind { None, Push, DefPush, CheckBox, AutoCheckBox, Radio, AutoRadio, ThreeState, GroupBox };
ButtonKind button_kind(HWND hwnd);
bool is_push_button(HWND hwnd);
// What a click does: auto boxes change their check, an auto radio button
// checks itself and clears the others of its group, then BN_CLICKED.
void click(HWND button);

// Lines of text wrapped to a width as Japanese text wraps (see wrap.cpp).
struct Line {
    size_t begin = 0;
    size_t end = 0;
};

} // namespace pelorin::user::controls
