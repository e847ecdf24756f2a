/*
 * Maps the file names a program uses onto a real directory, while GetWindowsDirectory reports a
 * fixed path instead. resolve_windows_file strips that shown path, accepts only a bare name from
 * what is left, and then prefers an existing entry to a new spelling. The directory is worked out
 * again on each call, so a later set_windows_dir redirects the lookups that follow.
 */
#include "platform/kernel/windir.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/core/api_guard.h"
#include "platform/core/options.h"
#include "platform/kernel/cp932.h"
#include "win16.h"

namespace pelorin::kernel {
namespace {

constexpr std::string_view kShownDir = "C:\\WINDOWS";

std::string& configured_dir() {
    static std::string dir;
    return dir;
}

std::string default_dir() {
    const char* config = env_value(Var::XdgConfigHome);
    // Only an absolute path counts, since a relative one would move with the current directory;
    // anything else falls through to the home directory.
    if (config && *config == '/') return std::string(config) + "/pelorin";
    const char* home = env_value(Var::Home);
    if (home && *home == '/') return std::string(home) + "/.config/pelorin";
    return {};
}

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // A trail byte in code page 932 can be 0x5C, the code of the backslash, so a plain byte search
    // could refuse a good name.
    return find_single_byte(name, '\\') == std::string_view::npos &&
           find_single_byte(name, ':') == std::string_view::npos;
}

// "C:\WINDOWS\name" in any case gives "name"; anything else is kept.
std::string_view strip_shown_dir(std::string_view name) {
    // Ten characters and the separator make 11, so "C:\WINDOWS\control.ini" gives "control.ini".
    // The shown directory with nothing after it is kept whole, and is_plain_name then refuses it.
    const size_t prefix = kShownDir.size() + 1;
    if (name.size() > prefix && name[kShownDir.size()] == '\\' &&
        equal_nocase(name.substr(0, kShownDir.size()), kShownDir)) {
        return name.substr(prefix);
    }
    return name;
}

std::filesystem::path existing_spelling(const std::filesystem::path& dir, std::string_view name) {
    std::error_code ec;
    std::filesystem::path exact = dir / std::string(name);
    // An exact match wins over other spellings, whatever order the directory lists them in. The
    // link itself is examined, so a dangling one still counts as existing.
    if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found && !ec) {
        return exact;
    }
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equal_nocase(entry, name)) return it->path();
    }
    // With no match, or a directory that cannot be listed, the name as given is where a new file
    // would go.
    return exact;
}

} // namespace

void set_windows_dir(const std::string& dir) { configured_dir() = dir; }

std::string windows_dir() {
    const std::string& dir = configured_dir();
    return dir.empty() ? default_dir() : dir;
}

std::optional<std::filesystem::path> resolve_windows_file(const char* name) {
    if (!name) return std::nullopt;
    const std::string_view file = strip_shown_dir(name);
    if (!is_plain_name(file)) return std::nullopt;
    const std::string dir = windows_dir();
    if (dir.empty()) return std::nullopt;
    return existing_spelling(dir, file);
}

} // namespace pelorin::kernel

UINT GetWindowsDirectory(LPSTR buffer, UINT size) try {
    if (!buffer || size == 0) return 0;
    // One byte is held back for the terminator: a size of 4 gives "C:\" and returns 3.
    const size_t n = std::min<size_t>(pelorin::kernel::kShownDir.size(), size - 1u);
    pelorin::kernel::kShownDir.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}
PELORIN_API_CATCH(0)
