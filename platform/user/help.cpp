// WinHelp: help documents shipped with the program (one HTML file per help
// file name; a context number is an anchor in it), opened with the desktop's
// viewer. The viewer is started without a shell through a short-lived
// middle process, so it is never our child and leaves no zombie.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>

#include "platform/core/api_guard.h"
#include "platform/core/options.h"
#include "win16.h"

extern char** environ;

namespace {

std::string lower_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// "C:\WINDOWS\pelorin.hlp" -> "pelorin"
std::string base_name(std::string_view path) {
    size_t slash = path.find_last_of("\\/:");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return lower_ascii(std::string(path));
}

std::string find_document(const std::string& dir, const std::string& base) {
    if (base.empty()) return {};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::filesystem::path& p = entry.path();
        if (lower_ascii(p.extension().string()) != ".html") continue;
        if (lower_ascii(p.stem().string()) != base) continue;
        if (entry.is_regular_file(ec)) return std::filesystem::absolute(p, ec).string();
    }
    return {};
}

std::string file_url(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::vector<std::string> split_blanks(const std::string& s) {
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// True when the viewer was started.
bool launch(const std::string& viewer, const std::string& argument) {
    std::vector<std::string> words = split_blanks(viewer);
    if (words.empty()) return false;
    words.push_back(argument);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        pid_t viewer_pid;
        int rc = posix_spawnp(&viewer_pid, argv[0], nullptr, nullptr, argv.data(), environ);
        _exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) try {
    // Nothing of ours stays open for a help file: the viewer is the desktop's.
    if (command == HELP_QUIT) return TRUE;
    if (!helpFile || (command != HELP_INDEX && command != HELP_CONTEXT)) return FALSE;
    const pelorin::Options& o = pelorin::options();
    std::string doc = find_document(o.data_dir + "/help", base_name(helpFile));
    if (doc.empty()) return FALSE;
    std::string url = file_url(doc);
    if (command == HELP_CONTEXT) url += "#" + std::to_string(data);
    return launch(o.help_viewer, url) ? TRUE : FALSE;
}
PELORIN_API_CATCH(0)
