// The message queue: posted messages first, then input, then painting, then
// timers; the backend is asked for more only when nothing is left.
#include <cstring>
#include <deque>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

// A key travels with the bytes it types, ended by 0 when fewer than three.
struct InputMessage {
    MSG msg;
    char text[3];
};

std::deque<MSG>& posted() {
    static std::deque<MSG> q;
    return q;
}
std::deque<InputMessage>& input() {
    static std::deque<InputMessage> q;
    return q;
}

// Quitting is a flag, not a queued message, so that messages already posted are delivered before
// WM_QUIT.
bool g_quit = false;
int16_t g_quit_code = 0;
DWORD g_message_time = 0;
// The latest key-down taken from the input queue and its text; typed_text and TranslateMessage
// recognise the key by comparing with it.
MSG g_last_key{};
char g_last_key_text[3] = {};

// Cut to 32 bits, the time wraps round after about 49.7 days.
DWORD now32() { return current_backend() ? static_cast<DWORD>(current_backend()->now_ms()) : 0; }

// A window filter also lets its children's messages through; a range of 0 to 0 means any message.
bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool take_posted(MSG& out, HWND hwnd, UINT first, UINT last, bool remove) {
    auto& q = posted();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(*it, hwnd, first, last)) continue;
        out = *it;
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

bool take_input(MSG& out, HWND hwnd, UINT first, UINT last, bool remove) {
    auto& q = input();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(it->msg, hwnd, first, last)) continue;
        out = it->msg;
        if (out.message == WM_KEYDOWN || out.message == WM_SYSKEYDOWN) {
            // Recorded even when the message is only peeked at, since its text is not part of MSG
            // and would be out of the caller's reach.
            g_last_key = out;
            std::memcpy(g_last_key_text, it->text, sizeof g_last_key_text);
        }
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

// One message if any is ready now, without waiting.
bool ready_message(MSG& out, HWND hwnd, UINT first, UINT last, bool remove) {
    if (take_posted(out, hwnd, first, last, remove)) return true;
    // Held back while the caller filters by window, but the message range does not hold it back.
    // Without remove it stays pending.
    if (g_quit && !hwnd) {
        out = MSG{0, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0, now32(), {}};
        if (remove) g_quit = false;
        return true;
    }
    if (take_input(out, hwnd, first, last, remove)) return true;
    // WM_PAINT is not stored anywhere: it is made up for as long as a window has an update area,
    // so a program that never validates gets it again and again.
    if (Window* w = next_window_to_paint()) {
        MSG m{w->hwnd, WM_PAINT, 0, 0, now32(), {}};
        if (matches(m, hwnd, first, last)) {
            out = m;
            return true;
        }
    }
    uint64_t t = current_backend() ? current_backend()->now_ms() : 0;
    if (take_due_timer(out, t)) return true;
    return false;
}

void fill_point(MSG& m) {
    Point p = known_cursor();
    m.pt = POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
}

} // namespace

void post_input(const MSG& msg, const char* text) {
    auto& q = input();
    // Mouse moves to one window fold into the latest.
    if (msg.message == WM_MOUSEMOVE && !q.empty() && q.back().msg.message == WM_MOUSEMOVE &&
        q.back().msg.hwnd == msg.hwnd) {
        q.back().msg = msg;
        return;
    }
    InputMessage im{msg, {}};
    // Copies three bytes whatever the length of the text, so the caller's buffer must hold at
    // least that many.
    if (text) std::memcpy(im.text, text, sizeof im.text);
    q.push_back(im);
}

const char* typed_text(const MSG& key) {
    // The time is compared too, so an earlier press of the same key does not get this one's text.
    // After TranslateMessage has used the text, the result is empty.
    const bool last = key.hwnd == g_last_key.hwnd && key.message == g_last_key.message &&
                      key.wParam == g_last_key.wParam && key.time == g_last_key.time;
    return last ? g_last_key_text : "";
}

// Pending painting and timers do not count as work here.
bool queue_idle() { return posted().empty() && input().empty() && !g_quit; }

void clear_messages() {
    posted().clear();
    input().clear();
    g_quit = false;
    g_quit_code = 0;
}

void remove_window_messages(HWND hwnd) {
    // Matches the exact window; messages for its children stay.
    std::erase_if(posted(), [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(input(), [hwnd](const InputMessage& m) { return m.msg.hwnd == hwnd; });
}

// The core of GetMessage and of the platform's modal loops.
bool wait_message(MSG& out, HWND hwnd, UINT first, UINT last) {
    for (;;) {
        if (ready_message(out, hwnd, first, last, true)) {
            // Posted messages carry time 0 and are stamped only when they are taken out.
            g_message_time = out.time ? out.time : now32();
            if (!out.time) out.time = g_message_time;
            fill_point(out);
            return true;
        }
        backend::Backend* b = current_backend();
        if (!b) return false;
        // What the cursor's window did in answer is looked at first.
        if (refresh_cursor()) continue;
        // Presenting waits until no message is ready, so what a run of messages drew reaches the
        // screen together.
        present_dirty();
        backend::RawEvent e;
        // The wait is bounded by the next timer. With or without an event the loop then looks
        // again from the top.
        if (b->next_event(next_timer_due(), e)) handle_raw_event(e);
    }
}

} // namespace pelorin::user

using namespace pelorin::user;

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) try {
    MSG m{};
    if (!wait_message(m, hwnd, first, last)) {
        // Without a backend nothing more can arrive, so a made-up WM_QUIT ends the program's loop.
        m = MSG{0, WM_QUIT, 0, 0, 0, {}};
    }
    if (msg) *msg = m;
    return m.message != WM_QUIT;
}
PELORIN_API_CATCH(0)

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) try {
    MSG m{};
    if (!ready_message(m, hwnd, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
    fill_point(m);
    if (msg) *msg = m;
    return TRUE;
}
PELORIN_API_CATCH(0)

BOOL TranslateMessage(const MSG* msg) try {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    if (msg->hwnd != g_last_key.hwnd || msg->wParam != g_last_key.wParam || msg->time != g_last_key.time ||
        !g_last_key_text[0])
        return FALSE;
    UINT char_msg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char c : g_last_key_text) {
        if (!c) break;
        // A two-byte character such as 0x83 0x47 becomes two messages. The BYTE cast keeps 0x83
        // from being sign-extended. Being posted, they come before any input still queued.
        posted().push_back(MSG{msg->hwnd, char_msg, static_cast<WPARAM>(static_cast<BYTE>(c)), msg->lParam,
                               msg->time, msg->pt});
    }
    // Translating the same key message twice must not type it twice.
    g_last_key_text[0] = 0;
    return TRUE;
}
PELORIN_API_CATCH(0)

LRESULT DispatchMessage(const MSG* msg) try {
    if (!msg) return 0;
    // A timer with a callback bypasses the window procedure, and its window is not looked up.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<void (*)(HWND, UINT, UINT, DWORD)>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    Window* w = find(msg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
PELORIN_API_CATCH(0)

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) try {
    // A message for no window is accepted; one for an unknown window is refused.
    if (hwnd && !find(hwnd)) return FALSE;
    posted().push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
    return TRUE;
}
PELORIN_API_CATCH(0)

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) try {
    Window* w = find(hwnd);
    // An unknown window answers 0, which the caller cannot tell from a procedure's own 0.
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}
PELORIN_API_CATCH(0)

void PostQuitMessage(int16_t exitCode) try {
    // A second call before WM_QUIT is taken replaces the exit code.
    g_quit = true;
    g_quit_code = exitCode;
}
PELORIN_API_CATCH()

DWORD GetMessageTime(void) try { return g_message_time; }
PELORIN_API_CATCH(0)
