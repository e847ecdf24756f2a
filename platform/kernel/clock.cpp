// Time as the program sees it: the backend's clock (virtual when headless),
// or the machine's when no backend is installed.
#include <chrono>
#include <ctime>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "win16.h"

namespace {

uint64_t real_milliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

LONG CurrentTimeSeconds(void) try {
    if (auto* backend = pelorin::current_backend()) return static_cast<LONG>(backend->wall_seconds());
    return static_cast<LONG>(std::time(nullptr));
}
PELORIN_API_CATCH(0)

DWORD GetTickCount(void) try {
    if (auto* backend = pelorin::current_backend()) return static_cast<DWORD>(backend->now_ms());
    return static_cast<DWORD>(real_milliseconds());
}
PELORIN_API_CATCH(0)

DWORD GetCurrentTime(void) try { return GetTickCount(); }
PELORIN_API_CATCH(0)
