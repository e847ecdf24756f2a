// The window manager's own model of windows, shared by the files of platform/user.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/geometry.h"
#include "win16.h"

namespace pelorin::user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exstyle = 0;
    HWND parent = 0; // child windows
    HWND owner = 0;  // top-level windows
    HINSTANCE instance = 0;
    int16_t id = 0;
    Rect rect;        // top-level: screen; child: parent's client coordinates
    Rect client;      // the client area, in the window's own coordinates (0,0 = window corner)
    std::string text; // Shift_JIS
    bool visible = false;
    bool destroying = false;
    LONG user_long = 0;
    HMENU system_menu = 0;
    bool menu_open = false;     // its system menu is open: the box shows pressed
    std::vector<HWND> children; // bottom to top
    std::unique_ptr<backend::TopLevel> toplevel;

    // painting
    Rect update; // client coordinates
    bool erase = false;
    bool frame_dirty = false; // the non-client area must be drawn

    // the dialog manager keeps its state here, and an open menu its popup's
    std::shared_ptr<void> dialog;

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
};

Window* find(HWND hwnd);
const WindowClass* find_class(LPCSTR name);
// The top-level window that holds hwnd (hwnd itself for a top-level window).
Window* root_of(Window* w);
// The window's client origin in its top-level surface's coordinates.
Point client_origin_in_surface(const Window* w);
// The part of the surface the window's client area may draw on (clipped by its parents).
Rect client_clip_in_surface(const Window* w);
Point client_origin_on_screen(const Window* w);
// Frame and caption sizes for a top-level style.
Rect client_area_for(DWORD style, DWORD exstyle, Size window);
bool has_caption(const Window* w);

// Top-level windows, bottom to top.
const std::vector<HWND>& z_order();
void raise(Window* w);
void sync_stacking();
// Top-level surfaces that are no window's (a move's outline): stacked above
// every window until taken away.
void set_overlays(std::span<backend::TopLevel* const> tops);
bool effectively_topmost(const Window* w);

// Activation and focus (activation.cpp).
// False when the active window refuses to give up the activation.
bool activate(HWND hwnd);
void deactivate_program();
void forget_window(HWND hwnd);
HWND focus_window();
HWND active_window();

// Painting (paint.cpp).
void invalidate(Window* w, const Rect* client_rect, bool erase);
void invalidate_frame(Window* w);
Window* next_window_to_paint();
void paint_frame(Window* w);
void present_dirty();

// Messages (queue.cpp).
void post_input(const MSG& msg, const char* text);
// The Shift_JIS bytes that a key message just taken from the queue types
// (what TranslateMessage will post), or "".
const char* typed_text(const MSG& key);
// Waits for the next message (GetMessage without the quit test); false only
// when there is no display left. Modal loops are built on it.
bool wait_message(MSG& out, HWND hwnd, UINT first, UINT last);
bool queue_idle();
void remove_window_messages(HWND hwnd);
void clear_messages();

// Timers (timers.cpp).
bool take_due_timer(MSG& out, uint64_t now);
std::optional<uint64_t> next_timer_due();
void remove_window_timers(HWND hwnd);
void clear_timers();

// Raw input (input.cpp).
void handle_raw_event(const backend::RawEvent& e);
void set_key_down(int vk, bool down);

// Records (window.cpp).
Window* create_window(DWORD exstyle, LPCSTR className, LPCSTR name, DWORD style, Rect rect, HWND parent,
                      HMENU menu, HINSTANCE instance);
void destroy_record(Window* w);
// A window that owner owns and that is not being destroyed; 0 when none.
HWND first_owned_window(HWND owner);
// Calls f for every window that owner owns; f creates and destroys none.
void for_each_owned_window(HWND owner, void (*f)(HWND));
// Stands for another program's window active on the desktop: a record with
// no surface, which dialogs may name as their owner.
HWND foreign_desktop_window();
extern bool terminating_flag;

// System menus (menu.cpp): MF_GRAYED/MF_DISABLED of a command, -1 when absent.
int menu_item_flags(HMENU menu, UINT id);
void free_system_menu(HMENU menu);

// The cursor's shape (cursor.cpp). set_cursor_for sends WM_SETCURSOR for a
// cursor at p that a mouse message moves or clicks there; a window shown,
// hidden, moved, enabled or disabled changes what is under it, and
// refresh_cursor then asks again before the program waits for input.
void set_cursor_for(Point p, UINT mouse_message);
void cursor_window_changed();
// True when it asked (the answer may have posted messages).
bool refresh_cursor();
LRESULT default_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
// Back to the arrow shown, for a program's end.
void reset_cursor();

// The cursor position last seen (input, GetCursorPos, SetCursorPos): what a
// message's pt says, without asking the display for every message.
void note_cursor(Point p);
Point known_cursor();

// Set when a signal or a lost display asks the program to end.
bool terminating();

} // namespace pelorin::user
