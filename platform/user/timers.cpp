// Timers: WM_TIMER is made only when nothing else waits, one at a time per
// timer, and a late tick is not made up.
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

// One running timer, identified by hwnd and id together; hwnd is 0 for a timer without a window.
// The due time is absolute, in milliseconds of the backend's clock.
struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    FARPROC proc = nullptr;
};

std::vector<Timer>& timers() {
    static std::vector<Timer> t;
    return t;
}

uint64_t now() { return current_backend() ? current_backend()->now_ms() : 0; }

} // namespace

// Takes the timer that has been due longest; among equal due times the earlier entry in the list
// wins.
bool take_due_timer(MSG& out, uint64_t t) {
    Timer* best = nullptr;
    for (Timer& tm : timers())
        if (tm.due <= t && (!best || tm.due < best->due)) best = &tm;
    if (!best) return false;
    out = MSG{best->hwnd,
              WM_TIMER,
              static_cast<WPARAM>(best->id),
              reinterpret_cast<LPARAM>(best->proc),
              static_cast<DWORD>(t),
              {}};
    // Counting from the old due time keeps the rhythm. With an interval of 100 and due at 1000, a
    // tick taken at 1030 sets 1100; one taken at 1250 finds 1100 already past and sets 1350.
    best->due += best->interval;
    if (best->due <= t) best->due = t + best->interval;
    return true;
}

std::optional<uint64_t> next_timer_due() {
    std::optional<uint64_t> d;
    for (const Timer& tm : timers())
        if (!d || tm.due < *d) d = tm.due;
    return d;
}

void clear_timers() { timers().clear(); }

void remove_window_timers(HWND hwnd) {
    auto& v = timers();
    std::erase_if(v, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

} // namespace pelorin::user

using namespace pelorin::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, FARPROC timerProc) try {
    if (hwnd && !find(hwnd)) return 0;
    // An interval of 0 would leave the timer due again at the very time it was taken, so it
    // becomes 1.
    UINT interval = elapse ? elapse : 1;
    auto& v = timers();
    if (!hwnd) {
        // A timer without a window gets an id of its own.
        UINT fresh = 1;
        // The ids stand in no order, so the scan repeats until a whole pass finds no clash. With 1
        // and 2 taken the result is 3.
        for (bool taken = true; taken;) {
            taken = false;
            for (const Timer& t : v)
                if (!t.hwnd && t.id == fresh) {
                    ++fresh;
                    taken = true;
                }
        }
        id = fresh;
    }
    // Setting a timer that exists restarts it in place, so a pair of window and id has one entry.
    for (Timer& t : v) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.due = now() + interval;
            t.proc = timerProc;
            // An id of 0 is reported as 1, because 0 means failure. The entry itself keeps id 0,
            // and KillTimer finds it under 0.
            return id ? id : 1;
        }
    }
    v.push_back(Timer{hwnd, id, interval, now() + interval, timerProc});
    return id ? id : 1;
}
PELORIN_API_CATCH(0)

BOOL KillTimer(HWND hwnd, UINT id) try {
    auto& v = timers();
    auto n = std::erase_if(v, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}
PELORIN_API_CATCH(0)
