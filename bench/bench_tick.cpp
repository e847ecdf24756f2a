// One tick of the saver's animation (move, palette renewal, block drawing,
// without presenting) on a 1920 x 1080 headless screen, for each display
// format and erase mode, beside a memcpy of the bytes that tick moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/kernel/windir.h"
#include "platform/user/shutdown.h"
#include "res/scr.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/support/saver_window.h"
#include "win16.h"

namespace {

using pelorin::Format;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

Format FormatOf(int64_t i) {
    return i == 0 ? Format::Planar16 : i == 1 ? Format::Indexed256 : Format::Direct;
}

const char* FormatName(int64_t i) { return i == 0 ? "16" : i == 1 ? "256" : "direct"; }

// In direct colour a drifting tick also repaints the ten circles of the ball.
size_t RepaintBytes(Format format) {
    if (format != Format::Direct) return 0;
    double pixels = 0;
    for (const SHADELEVEL& level : ShadeLevels) {
        const double d = level.farEdge - level.nearEdge;
        pixels += 3.14159265 / 4 * d * d;
    }
    return static_cast<size_t>(pixels) * pelorin::bytes_per_pixel(format);
}

// The bytes one falling-mode tick moves: the 192 x 320 block once over black,
// four times with the desktop kept, and what it repaints of the ball.
size_t TickBytes(Format format, bool keepDesktop) {
    return static_cast<size_t>(SPRITE_WIDTH) * SPRITE_HEIGHT * pelorin::bytes_per_pixel(format) *
               (keepDesktop ? 4 : 1) +
           RepaintBytes(format);
}

// A headless platform with the saver window on it, settings from a private
// Windows directory.
class SaverOnScreen {
public:
    SaverOnScreen(Format format, UINT eraseFlag) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "pelorin-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        pelorin::Options o;
        o.video = pelorin::Video::Headless;
        o.colors = format;
        o.screen = {kScreenWidth, kScreenHeight};
        o.windir = dir_.string();
        o.start_time = 1700000000;
        o.script_path = (dir_ / "script").string();
        std::ofstream(o.script_path) << "# nothing\n";
        std::ofstream(dir_ / "control.ini", std::ios::binary)
            << "[ScreenSaver.Pelorin]\r\nEraseFlag=" << eraseFlag
            << "\r\nBoundFlag=1001\r\nPaletteMode=0\r\n";
        pelorin::set_options(o);
        pelorin::kernel::set_windows_dir(o.windir);
        pelorin::gdi::display().configure(format, o.screen);
        std::string error;
        auto backend = pelorin::backend::make_headless_backend(o, pelorin::gdi::display(), error);
        if (!backend) return;
        pelorin::install_backend(std::move(backend));

        hwnd_ = pelorin::testing::open_saver_window(SCREENSAVERPROC, "SaverUnderBench");
        UpdateWindow(hwnd_);
    }
    ~SaverOnScreen() {
        pelorin::user::destroy_all_windows();
        pelorin::remove_backend();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    HWND window() const { return hwnd_; }

private:
    std::filesystem::path dir_;
    HWND hwnd_ = 0;
};

void BM_SaverTick(benchmark::State& state) {
    const Format format = FormatOf(state.range(0));
    const bool keepDesktop = state.range(1) != 0;
    SaverOnScreen saver(format, keepDesktop ? 1 : 0);
    if (!saver.window()) {
        state.SkipWithError("the saver window could not be created");
        return;
    }
    AnimateTick(saver.window()); // warms the pools up
    allocationCount = 0;
    for (auto _ : state) {
        // Keep the falling ball mid-screen so every tick draws its whole block.
        BallMotion.x = 900;
        BallMotion.y = 500;
        BallMotion.velocityY = 0;
        countingAllocations = true;
        AnimateTick(saver.window());
        countingAllocations = false;
    }
    state.counters["allocations"] = static_cast<double>(allocationCount);
    if (allocationCount) state.SkipWithError("the tick allocated");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TickBytes(format, keepDesktop)));
    state.SetLabel(std::string(FormatName(state.range(0))) + (keepDesktop ? " desktop" : " black"));
}
BENCHMARK(BM_SaverTick)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"format", "desktop"});

// The yardstick: the same bytes in 192-pixel rows by memcpy.
void BM_SaverTickMemcpy(benchmark::State& state) {
    const Format format = FormatOf(state.range(0));
    const bool keepDesktop = state.range(1) != 0;
    const size_t row = static_cast<size_t>(SPRITE_WIDTH) * pelorin::bytes_per_pixel(format);
    const size_t total = TickBytes(format, keepDesktop);
    std::vector<uint8_t> from(total, 1), to(total, 2);
    for (auto _ : state) {
        for (size_t offset = 0; offset < total; offset += row)
            std::memcpy(to.data() + offset, from.data() + offset, std::min(row, total - offset));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.SetLabel(std::string(FormatName(state.range(0))) + (keepDesktop ? " desktop" : " black"));
}
BENCHMARK(BM_SaverTickMemcpy)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"format", "desktop"});

} // namespace
