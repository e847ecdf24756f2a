/*
 * Rethrows the exception in flight to sort it by type, then prints one line. It must run inside a
 * handler: a bare throw with nothing in flight ends the process.
 */
#include "platform/core/api_guard.h"

#include <cstdio>
#include <exception>
#include <new>

namespace pelorin {

void report_api_failure(const char* call) noexcept {
    const char* why = "an unexpected error";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {}
    std::fprintf(stderr, "pelorin.scr: %s failed: %s\n", call, why);
}

} // namespace pelorin
