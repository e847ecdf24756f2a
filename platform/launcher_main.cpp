// bin/pelorin.scr, what users and daemons run: it decides and execs, with
// the C library alone mapped (mapping the program's fonts, pictures and X
// libraries takes milliseconds before the screen is covered): the keeper
// for a saver run that needs one, else the program
// (libexec/pelorin/pelorin.scr) with the arguments as they came.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "keeper_start.h"
#include "platform/core/options.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/program_strings.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/windir.h"
#include "win16.h"

using namespace pelorin;

namespace {

std::filesystem::path own_directory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// A run that takes a keeper execs it. Returns the exit status of a run that
// ends here, or -1 for the program's turn: it says what the launcher could
// not read, runs what takes no keeper, and tries a keeper that would not
// start again itself, saying why.
int start_keeper(int argc, char** argv, const std::filesystem::path& directory, const std::string& program) {
    Options o;
    std::string error;
    // A keeper's child is the program, whose link the keeper named.
    if (!options_from_env(o, error) || !o.keeper_link.empty()) return -1;
    set_options(o);
    kernel::set_windows_dir(o.windir);
    kernel::install_program_resources(ProgramResources);
    const bool embedded = o.embed_window != 0;
    const std::string args =
        kernel::argument_text({argv + 1, static_cast<size_t>(argc > 1 ? argc - 1 : 0)}, embedded);
    const bool runs = kernel::asks_to_run(args);
    o.video = video_for(o, runs, embedded);
    const char* keeper = keeper_for(o, runs);
    if (!keeper) return -1;
    if (int status = refuse_untrusted_windows_dir(kernel::program_protection().on()); status >= 0)
        return status;
    exec_keeper((directory / PELORIN_LIBEXEC_FROM_BINDIR / keeper).lexically_normal().string(), program, argc,
                argv);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path directory = own_directory();
    // Never a program found from the working directory.
    if (directory.empty()) {
        std::fprintf(stderr, "pelorin.scr: cannot find its own place (/proc/self/exe)\n");
        return 127;
    }
    const std::string program = (directory / PELORIN_PROGRAM_FROM_BINDIR).lexically_normal().string();
    if (int status = start_keeper(argc, argv, directory, program); status >= 0) return status;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "pelorin.scr: cannot start the program %s (%s)\n", program.c_str(),
                 std::strerror(errno));
    return 127;
}
