// Every entry point of the API is a function-try-block ended by
// PELORIN_API_CATCH(failure): whatever the C++ beneath it throws (out of
// memory, above all) stops there and the call fails as a Windows 3.1 call
// does, with a 0 handle, FALSE or the value given. Nothing the program calls
// lets an exception reach the program.
#pragma once

namespace pelorin {

// Says on standard error which call failed and why; called from a handler.
void report_api_failure(const char* call) noexcept;

} // namespace pelorin

#define PELORIN_API_CATCH(...)                                                                               \
    catch (...) {                                                                                            \
        ::pelorin::report_api_failure(__func__);                                                             \
        return __VA_ARGS__;                                                                                  \
    }
