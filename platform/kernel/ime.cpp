/*
 * Keeps one on/off flag in memory; WINNLSEnableIME sets it and returns the state it had before,
 * whatever window it is given.
 */
#include "platform/kernel/ime.h"

#include "platform/core/api_guard.h"
#include "win16.h"

namespace pelorin::kernel {
namespace {
bool ime_on = false;
} // namespace

bool ime_enabled() { return ime_on; }

void set_ime_enabled(bool enabled) { ime_on = enabled; }

} // namespace pelorin::kernel

BOOL WINNLSEnableIME(HWND hwnd, BOOL enable) try {
    const bool previous = pelorin::kernel::ime_enabled();
    pelorin::kernel::set_ime_enabled(enable != 0);
    return previous ? TRUE : FALSE;
}
PELORIN_API_CATCH(0)
