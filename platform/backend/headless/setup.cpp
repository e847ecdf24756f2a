#include "platform/backend/headless/setup.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/demo.h"
#include "platform/backend/headless/desktop.h"

namespace pelorin::backend::headless {

bool screen_size_ok(Size s, std::string& error) {
    if (s.width >= 1 && s.height >= 1 && s.width <= kMaxScreenSide && s.height <= kMaxScreenSide) return true;
    error = "PELORIN_SCREEN: " + std::to_string(s.width) + "x" + std::to_string(s.height) +
            " is not between 1x1 and " + std::to_string(kMaxScreenSide) + "x" +
            std::to_string(kMaxScreenSide);
    return false;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
    std::error_code ec;
    const bool is_dir = std::filesystem::is_directory(path, ec);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (is_dir || !in || in.bad()) {
        const int err = is_dir ? EISDIR : errno;
        error = "PELORIN_SCRIPT: cannot read '" + path + "': " + std::strerror(err);
        return std::nullopt;
    }
    std::optional<std::vector<Command>> commands = parse_script(text.str(), "PELORIN_SCRIPT", error);
    if (!commands) return std::nullopt;
    return Script{std::move(*commands), "PELORIN_SCRIPT", false};
}

std::optional<Script> demo(std::string& error) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    std::string dir = ((ec ? std::filesystem::path("/tmp") : tmp) / "pelorin-demo-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        error =
            "TMPDIR: cannot make a directory for the demo's pictures (" + dir + "): " + std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::vector<Command>> commands =
        parse_script(demo_script(dir), "the built-in demo script", error);
    if (!commands) return std::nullopt;
    return Script{std::move(*commands), "the built-in demo script", true};
}

std::optional<Surface> load_desktop(const Options& options, const ColorTable& colors, std::string& error) {
    if (options.desktop_png.empty()) return builtin_desktop(colors, options.screen);
    Surface s;
    if (!desktop_from_png(options.desktop_png, colors, options.screen, s)) {
        error = "PELORIN_DESKTOP: cannot read '" + options.desktop_png + "' as a PNG picture";
        return std::nullopt;
    }
    return s;
}

} // namespace pelorin::backend::headless
