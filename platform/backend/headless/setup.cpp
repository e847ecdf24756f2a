/*
 * Checks the headless settings and turns them into a screen size, a script and a desktop picture.
 * The script comes from a file or from the built-in demo, and both go through parse_script(), so a
 * bad line is found before a Script is handed out. A function that fails returns false or nothing
 * and leaves its message in `error`.
 */
#include "platform/backend/headless/setup.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/demo.h"
#include "platform/backend/headless/desktop.h"

namespace pelorin::backend::headless {

bool screen_size_ok(Size s, std::string& error) {
    // Both limits are included: 1x8192 passes, 0x600 and 8193x600 do not.
    if (s.width >= 1 && s.height >= 1 && s.width <= kMaxScreenSide && s.height <= kMaxScreenSide) return true;
    error = "PELORIN_SCREEN: " + std::to_string(s.width) + "x" + std::to_string(s.height) +
            " is not between 1x1 and " + std::to_string(kMaxScreenSide) + "x" +
            std::to_string(kMaxScreenSide);
    return false;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
    std::error_code ec;
    // Asked separately because a folder can open as a stream and fail only when read. The
    // error_code form keeps a missing path from throwing; the open then fails instead.
    const bool is_dir = std::filesystem::is_directory(path, ec);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // For an empty file this sets the fail bit on text, not on in, so the file passes as a script
    // without commands.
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

namespace {

// The demo's one folder, $TMPDIR/pelorin-demo-UID: made private when
// missing; found, it must be the user's own and closed to others, and the
// pictures of the last demo in it go.
bool prepare_demo_dir(const std::string& dir, std::string& error) {
    // A folder that exists already is no error yet; the checks below decide whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "TMPDIR: cannot make a folder for the demo's pictures (" + dir + "): " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link is refused even when it leads to a
    // folder. The mask 022 is write permission for group and others: mode 0755 passes, 0775 does
    // not.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 022)) {
        error = "TMPDIR: " + dir + " is not a folder of the user's own that only the user can write; " +
                "remove it or set TMPDIR";
        return false;
    }
    std::error_code ec;
    // Only names of the form pelorin-*.png are removed. The folder counts as ready whatever ec
    // holds in the end.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("pelorin-") && name.ends_with(".png")) std::filesystem::remove(it->path(), ec);
    }
    return true;
}

} // namespace

std::optional<Script> demo(Size screen, std::string& error) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    // For effective user 1000 with no usable temporary directory this is /tmp/pelorin-demo-1000.
    // It is the same user id that prepare_demo_dir() compares with the owner.
    const std::string dir =
        ((ec ? std::filesystem::path("/tmp") : tmp) / ("pelorin-demo-" + std::to_string(::geteuid())))
            .string();
    if (!prepare_demo_dir(dir, error)) return std::nullopt;
    std::optional<std::vector<Command>> commands =
        parse_script(demo_script(dir), "the built-in demo script", error);
    if (!commands) return std::nullopt;
    std::printf("pelorin.scr: no X display, so the built-in demo runs the program on a headless %d x %d "
                "screen and ends it with Escape; pictures of that screen, in %s (replaced at the next "
                "demo):\n",
                screen.width, screen.height, dir.c_str());
    // Output to a file or pipe is held in a buffer, so the notice is pushed out before the demo
    // begins.
    std::fflush(stdout);
    return Script{std::move(*commands), "the built-in demo script", true};
}

std::optional<Surface> load_desktop(const Options& options, const ColorTable& colors, std::string& error) {
    // No picture set means the built-in desktop, which cannot fail here.
    if (options.desktop_png.empty()) return builtin_desktop(colors, options.screen);
    Surface s;
    if (!desktop_from_png(options.desktop_png, colors, options.screen, s)) {
        error = "PELORIN_DESKTOP: cannot read '" + options.desktop_png + "' as a PNG picture";
        return std::nullopt;
    }
    return s;
}

} // namespace pelorin::backend::headless
