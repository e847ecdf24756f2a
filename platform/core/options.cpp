#include "platform/core/options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/core/scale.h"

namespace pelorin {

namespace {

Options g_options;

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

bool parse_int64(std::string_view s, int64_t& out) {
    if (s.empty() || s.size() > 18) return false;
    int64_t v = 0;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = neg ? -v : v;
    return true;
}

bool parse_screen(std::string_view s, Size& out) {
    size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    int64_t w = 0, h = 0;
    if (!parse_int64(s.substr(0, x), w) || !parse_int64(s.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

std::string default_windir() {
    if (const char* x = env("XDG_CONFIG_HOME")) return std::string(x) + "/pelorin";
    if (const char* h = env("HOME")) return std::string(h) + "/.config/pelorin";
    return ".pelorin";
}

bool bad(std::string& error, const char* name, const char* value, const char* expected) {
    error = std::string(name) + "='" + value + "' is not valid (expected " + expected + ")";
    return false;
}

} // namespace

bool options_from_env(Options& o, std::string& error) {
    o = Options{};
    o.video = env("DISPLAY") ? Video::X11 : Video::Headless;
    if (const char* v = env("PELORIN_VIDEO")) {
        std::string_view s = v;
        if (s == "x11")
            o.video = Video::X11;
        else if (s == "headless")
            o.video = Video::Headless;
        else
            return bad(error, "PELORIN_VIDEO", v, "x11 or headless");
    }
    if (const char* v = env("PELORIN_COLORS")) {
        std::string_view s = v;
        if (s == "16")
            o.colors = Format::Planar16;
        else if (s == "256")
            o.colors = Format::Indexed256;
        else if (s == "direct")
            o.colors = Format::Direct;
        else
            return bad(error, "PELORIN_COLORS", v, "16, 256 or direct");
    }
    o.windir = env("PELORIN_WINDIR") ? env("PELORIN_WINDIR") : default_windir();
    if (const char* v = env("PELORIN_TIME")) {
        int64_t t = 0;
        if (!parse_int64(v, t) || t < 0) return bad(error, "PELORIN_TIME", v, "seconds since 1970");
        o.start_time = t;
    }
    if (const char* v = env("PELORIN_SCREEN")) {
        if (!parse_screen(v, o.screen))
            return bad(error, "PELORIN_SCREEN", v, "WIDTHxHEIGHT, 1 to 8192 each");
    }
    if (const char* v = env("PELORIN_DESKTOP")) o.desktop_png = v;
    if (const char* v = env("PELORIN_SCRIPT")) o.script_path = v;
    if (const char* v = env("PELORIN_HELP_VIEWER")) o.help_viewer = v;
    if (const char* v = env("PELORIN_DATADIR")) o.data_dir = v;
    if (const char* v = env("PELORIN_IME")) {
        std::string_view s = v;
        if (s == "on")
            o.ime_on = true;
        else if (s == "off")
            o.ime_on = false;
        else
            return bad(error, "PELORIN_IME", v, "on or off");
    }
    if (const char* v = env("PELORIN_SCALE")) {
        std::string_view s = v;
        if (s == "auto")
            o.scale = 0;
        else if (s.size() == 1 && s[0] >= '1' && s[0] <= '0' + kMaxScale)
            o.scale = s[0] - '0';
        else
            return bad(error, "PELORIN_SCALE", v, "auto or 1 to 4");
    }
    return true;
}

const Options& options() { return g_options; }
void set_options(const Options& o) { g_options = o; }

} // namespace pelorin
