// The executable's entry: reads the platform's settings, brings up a display
// and hands the argument text to the program's entry.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "keeper_start.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/link/link.h"
#include "platform/backend/x11/x11.h"
#include "platform/core/link_protocol.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/core/scale.h"
#include "platform/gdi/display.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/ime.h"
#include "platform/kernel/instance.h"
#include "platform/kernel/profile_overrides.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/windir.h"
#include "platform/user/lock.h"
#include "platform/user/shutdown.h"
#include "usage.h"
#include "win16.h"

using namespace pelorin;

namespace {

constexpr HINSTANCE kProgramInstance = 0x0100;
constexpr HINSTANCE kOtherInstance = 0x0200;

// The shipped data, found from the executable's own place: the build tree lays
// it out as an installed tree does, so no path of the build is compiled in.
std::filesystem::path own_program() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::string data_dir_beside_program() {
    const std::filesystem::path exe = own_program();
    if (exe.empty()) return {};
    return (exe.parent_path() / PELORIN_DATA_FROM_PROGRAM_DIR).lexically_normal().string();
}

// On X11 outside xscreensaver a run of the saver is two processes, and the
// launcher execs the keeper for it; the program does when it was started
// without that decision (an xscreensaver window that named the root). It
// becomes the keeper, by exec, so that whoever started the saver waits for
// the keeper and signals it; the keeper covers the screen and holds the
// input, then starts this program again as its child. Returns only when the
// keeper cannot be started; the saver then runs on its own, as it would
// without a keeper.
void become_keeper(const char* keeper_name, int argc, char** argv) {
    const std::filesystem::path exe = own_program();
    const std::string keeper = (exe.parent_path() / keeper_name).lexically_normal().string();
    if (!exe.empty()) exec_keeper(keeper, exe.string(), argc, argv);
    std::fprintf(stderr, "pelorin.scr: cannot start the keeper %s (%s); the saver runs without it\n",
                 keeper.c_str(), std::strerror(errno));
}

// The settings that xscreensaver's dialog put on a display mode's command
// line: for this run, over what control.ini says (the keys of the program's
// settings section, as its configuration dialog writes them).
void override_settings(const std::vector<std::string>& options) {
    using user::lock::ProgramString;
    struct Setting {
        const char* option;
        const char* key;
        const char* value;
    };
    static constexpr Setting kSettings[] = {{"-falling", "BoundFlag", "1001"},
                                            {"-billiard", "BoundFlag", "1002"},
                                            {"-desktop", "EraseFlag", "1"},
                                            {"-black", "EraseFlag", "0"}};
    const std::string section = user::lock::program_string(ProgramString::SettingsSection);
    const std::string file = user::lock::program_string(ProgramString::ProfileFile);
    for (const std::string& o : options)
        for (const Setting& s : kSettings)
            if (o == s.option) kernel::set_profile_override(file, section, s.key, s.value);
}

// PELORIN_KEEPER: the link to the keeper whose child this program is, the
// only display it then has. A variable that names no link of the parent's
// is said and ignored: the program runs as it would without a keeper.
std::optional<int> keeper_link(const std::string& variable, bool embedded) {
    if (variable.empty() || embedded) return std::nullopt;
    const char* v = variable.c_str();
    std::string why;
    const std::optional<int> fd = link::fd_from_variable(v, getppid(), why);
    if (!fd) std::fprintf(stderr, "pelorin.scr: %s='%s' is ignored: %s\n", link::kVariable, v, why.c_str());
    unsetenv(link::kVariable);
    // Not for the programs this one starts (a help viewer).
    if (fd) fcntl(*fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// The backend is handed the display's colours; its screen and resolution
// then give the display its size and scale.
std::unique_ptr<backend::Backend> open_display(const Options& o, std::optional<int> link_fd,
                                               std::string& error) {
    gdi::display().configure(o.colors, o.screen);
    std::unique_ptr<backend::Backend> b;
    switch (o.video) {
    case Video::Link: b = backend::make_link_backend(*link_fd, o, gdi::display(), error); break;
    case Video::Headless: b = backend::make_headless_backend(o, gdi::display(), error); break;
    case Video::X11: b = backend::make_x11_backend(o, gdi::display(), error); break;
    case Video::Wayland: error = "no Wayland keeper to run the saver"; break;
    }
    if (b) gdi::display().set_geometry(b->screen_size(), resolve_scale(o.scale, b->dots_per_inch()));
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (int status = print_information(argc, argv); status >= 0) return status;
    Options o;
    std::string error;
    if (!options_from_env(o, error)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", error.c_str());
        return 2;
    }
    if (o.data_dir.empty()) o.data_dir = data_dir_beside_program();
    if (o.video == Video::X11) backend::x11_drop_root_embedding(o);
    const bool embedded = o.embed_window != 0;
    // The keeper strips DISPLAY from its child's environment: the link, not
    // PELORIN_VIDEO, says where the child draws.
    const std::optional<int> link_fd = keeper_link(o.keeper_link, embedded);
    if (link_fd) o.video = Video::Link;
    set_options(o);
    kernel::set_windows_dir(o.windir);
    kernel::set_ime_enabled(o.ime_on);
    kernel::install_program_resources(ProgramResources);

    std::vector<std::string> settings;
    std::string args =
        kernel::argument_text({argv + 1, static_cast<size_t>(argc > 1 ? argc - 1 : 0)}, embedded, &settings);
    override_settings(settings);
    const bool runs = kernel::asks_to_run(args);
    // The saver's own password applies outside a daemon's window only.
    const bool locks = runs && !embedded && user::lock::program_protection().on();
    if (int status = refuse_untrusted_windows_dir(locks); status >= 0) return status;
    const bool keeper_child = o.video == Video::Link;
    o.video = video_for(o, runs, embedded);
    if (const char* keeper = keeper_for(o, runs)) become_keeper(keeper, argc, argv);
    // Wayland has no saver without the keeper; Xwayland is the nearest.
    if (o.video == Video::Wayland) {
        if (!o.x11_display) return locks ? 1 : 2;
        o.video = Video::X11;
    }
    set_options(o);

    auto b = open_display(o, link_fd, error);
    if (!b) {
        std::fprintf(stderr, "pelorin.scr: %s\n", error.c_str());
        return 2;
    }
    // The keeper applied the previous-instance rule, and holds the lock.
    kernel::InstanceLock instance;
    kernel::OtherInstances others;
    if (!keeper_child)
        others = instance.acquire(b->instance_key(),
                                  runs ? kernel::InstanceKind::Saver : kernel::InstanceKind::Other);
    const bool other = runs ? others.stop_saver(locks) : others.any;
    install_backend(std::move(b));
    int16_t code = SaverEntry(kProgramInstance, other ? kOtherInstance : 0, args.data(), SW_SHOWNORMAL);
    // The program has ended: a close asked for now changes nothing, and
    // must not turn the status into a death by signal while it exits (the
    // backend's signal pipe, going, leaves this handling be).
    for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_IGN);
    user::destroy_all_windows();
    remove_backend();
    // A protected saver that could not lock has failed, whatever the program says.
    return user::lock::exit_status(code & 0xFF);
}
