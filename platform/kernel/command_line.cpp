#include "platform/kernel/command_line.h"

#include <string_view>

#include "platform/kernel/cp932.h"

namespace pelorin::kernel {

namespace {

bool is_window_flag(std::string_view a) { return a == "-root" || a == "--root" || a == "-window"; }
bool is_setting(std::string_view a) {
    return a == "-falling" || a == "-billiard" || a == "-desktop" || a == "-black";
}
bool is_window_id_option(std::string_view a) { return a == "-window-id" || a == "--window-id"; }

} // namespace

std::string argument_text(std::span<const char* const> args, bool embedded,
                          std::vector<std::string>* settings) {
    std::string text;
    bool first = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i] ? args[i] : "";
        if (embedded && is_window_flag(a)) continue;
        if (embedded && is_setting(a)) {
            if (settings) settings->emplace_back(a);
            continue;
        }
        if (embedded && is_window_id_option(a)) {
            ++i; // and its window id
            continue;
        }
        if (!first) text += ' ';
        text += a;
        first = false;
    }
    // A daemon that gives its display modes a window may start them with no
    // argument at all (xsecurelock does): that is a run too.
    if (embedded && first) text = "/s";
    return text;
}

bool asks_to_run(std::string_view text) {
    for (std::string_view run : {"/s", "-s", "s"})
        if (equal_nocase(text, run)) return true;
    return false;
}

} // namespace pelorin::kernel
