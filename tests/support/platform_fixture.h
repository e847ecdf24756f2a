// An in-process platform on the headless display, for tests of what lies
// above the backend.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/core/scale.h"
#include "platform/gdi/display.h"
#include "platform/kernel/windir.h"
#include "platform/user/shutdown.h"

namespace pelorin::testing {

// A test calls start() itself, since the format, screen, script and scale are its own choice;
// TearDown then runs without being asked.
class HeadlessPlatform : public ::testing::Test {
protected:
    // screen is in device pixels; the program sees it divided by scale.
    void start(Format format = Format::Direct, Size screen = {640, 480},
               const std::string& script = "# nothing\n", int scale = 1) {
        namespace fs = std::filesystem;
        // The process id keeps parallel runs apart and the counter the tests of one process: the
        // first directory ends in -0, the next in -1.
        dir_ = fs::temp_directory_path() /
               ("pelorin-unit-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(dir_);
        Options o;
        o.video = Video::Headless;
        o.colors = format;
        o.screen = screen;
        o.windir = dir_.string();
        o.start_time = 1700000000;
        o.script_path = (dir_ / "script").string();
        o.scale = scale;
        // The temporary stream closes at the end of this statement, so the script is complete
        // before the backend is made.
        std::ofstream(o.script_path) << script;
        set_options(o);
        kernel::set_windows_dir(o.windir);
        gdi::display().configure(format, screen);
        std::string error;
        auto b = backend::make_headless_backend(o, gdi::display(), error);
        ASSERT_TRUE(b) << error;
        // The scale needs the backend's dots per inch, so it is settled only now, and before the
        // move below empties b.
        gdi::display().set_geometry(b->screen_size(), resolve_scale(o.scale, b->dots_per_inch()));
        install_backend(std::move(b));
    }
    void TearDown() override {
        // Windows go while the backend is still installed.
        user::destroy_all_windows();
        remove_backend();
        gdi::display().set_geometry(gdi::display().device_size(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Dereferenced unchecked: call it only after start() has succeeded.
    backend::HeadlessBackend& headless() { return *backend::as_headless(current_backend()); }
    std::string windir_file(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    // Static because gtest builds a new fixture object for each test.
    static inline int counter_ = 0;
};

} // namespace pelorin::testing
