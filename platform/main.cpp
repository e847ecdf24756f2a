// The executable's entry: reads the platform's settings, brings up a display
// and hands the argument text to the program's entry.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/backend/x11/x11.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/core/scale.h"
#include "platform/gdi/display.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/ime.h"
#include "platform/kernel/instance.h"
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
std::string data_dir_beside_program() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / PELORIN_DATA_FROM_BINDIR).lexically_normal().string();
}

// The backend is handed the display's colours; its screen and resolution
// then give the display its size and scale.
std::unique_ptr<backend::Backend> open_display(const Options& o, std::string& error) {
    gdi::display().configure(o.colors, o.screen);
    auto b = o.video == Video::Headless ? backend::make_headless_backend(o, gdi::display(), error)
                                        : backend::make_x11_backend(o, gdi::display(), error);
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
    set_options(o);
    kernel::set_windows_dir(o.windir);
    kernel::set_ime_enabled(o.ime_on);
    kernel::install_program_resources(ProgramResources);

    auto b = open_display(o, error);
    if (!b) {
        std::fprintf(stderr, "pelorin.scr: %s\n", error.c_str());
        return 2;
    }
    kernel::InstanceLock instance;
    bool other = instance.acquire(b->instance_key());
    install_backend(std::move(b));

    const char* embed = std::getenv("XSCREENSAVER_WINDOW");
    std::string args =
        kernel::argument_text({argv + 1, static_cast<size_t>(argc > 1 ? argc - 1 : 0)}, embed && *embed);
    int16_t code = SaverEntry(kProgramInstance, other ? kOtherInstance : 0, args.data(), SW_SHOWNORMAL);
    user::destroy_all_windows();
    remove_backend();
    // A protected saver that could not lock has failed, whatever the program says.
    return user::lock::exit_status(code & 0xFF);
}
