/*
 * Chooses the keeper for a run, replaces the process with it, and turns down settings that fail
 * the directory check. keeper_for gives a bare file name, while exec_keeper needs a path, because
 * execv does not search PATH.
 */
#include "keeper_start.h"

#include <cstdio>
#include <vector>

#include <unistd.h>

#include "platform/kernel/program_strings.h"
#include "platform/kernel/windir.h"

namespace pelorin {

const char* keeper_for(const Options& o, bool runs) {
    if (!runs || o.embed_window != 0) return nullptr;
    if (o.video == Video::X11) return "pelorin-keeper";
    if (o.video == Video::Wayland) return "pelorin-keeper-wayland";
    return nullptr;
}

// pelorin-keeper PROGRAM SECTION KEY FILE ARGV0 [ARG...] (keeper_main.cpp)
void exec_keeper(const std::string& keeper, const std::string& program, int argc, char** argv) {
    const kernel::Protection protection = kernel::program_protection();
    // This order is what keeper_main reads: argv[1] to argv[4] here, the program's own words from
    // argv[5].
    std::vector<std::string> words = {keeper, program, protection.section, protection.key, protection.file};
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    // args points into words, which must not grow or change from here to the exec.
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execv(keeper.c_str(), args.data());
}

int refuse_untrusted_windows_dir(bool locks) {
    const std::string file = kernel::program_string(kernel::ProgramString::ProfileFile);
    const std::string why = kernel::windows_dir_untrusted(file.c_str());
    // No reason found gives -1, which cannot be mistaken for an exit status.
    if (why.empty()) return -1;
    std::fprintf(stderr,
                 "pelorin.scr: the settings cannot be trusted: %s; keep them in a folder of your own "
                 "that only you can write (PELORIN_WINDIR)\n",
                 why.c_str());
    return locks ? 1 : 2;
}

} // namespace pelorin
