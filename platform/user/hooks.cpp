// The message-filter hook chain: the newest hook is called first and passes
// calls on through DefHookProc.
#include <algorithm>
#include <vector>

#include "platform/core/api_guard.h"
#include "win16.h"

namespace {
// Keeps the message-filter hooks in one list, newest last, and offers messages to them.
// CallMsgFilter calls just the newest hook; older ones run only if it passes the call on through
// DefHookProc, using the pointer SetWindowsHook returned to it. A nonzero answer tells the message
// loop to drop the message.
std::vector<HOOKPROC>& chain() {
    static std::vector<HOOKPROC> c;
    return c;
}
} // namespace

HOOKPROC SetWindowsHook(int16_t hookKind, HOOKPROC proc) try {
    if (hookKind != WH_MSGFILTER || !proc) return nullptr;
    auto& c = chain();
    // Taken before the push, or the new hook would get itself as its predecessor.
    HOOKPROC previous = c.empty() ? nullptr : c.back();
    c.push_back(proc);
    return previous;
}
PELORIN_API_CATCH(0)

BOOL UnhookWindowsHook(int16_t hookKind, HOOKPROC proc) try {
    auto& c = chain();
    auto it = std::find(c.begin(), c.end(), proc);
    if (hookKind != WH_MSGFILTER || it == c.end()) return FALSE;
    c.erase(it);
    return TRUE;
}
PELORIN_API_CATCH(0)

LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HOOKPROC* previous) try {
    if (!previous || !*previous) return 0;
    return (*previous)(code, wParam, lParam);
}
PELORIN_API_CATCH(0)

BOOL CallMsgFilter(MSG* msg, int16_t code) try {
    auto& c = chain();
    if (c.empty() || !msg) return FALSE;
    return c.back()(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}
PELORIN_API_CATCH(0)
