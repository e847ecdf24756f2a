/*
 * Joins a virtual screen and a script player into one backend, so the program runs without a real
 * display, on a clock that moves only as the script and the caller's deadlines move it. The
 * factory checks the options and loads script and desktop first, then moves them into the backend.
 * From then on window calls go to the screen, while input, cursor position and time come from the
 * player.
 */
#include "platform/backend/headless/headless.h"

#include <ctime>

#include "platform/backend/headless/player.h"
#include "platform/backend/headless/screen.h"
#include "platform/backend/headless/setup.h"

namespace pelorin::backend {
namespace {

using headless::Player;
using headless::Screen;
using headless::Script;

class Headless final : public HeadlessBackend {
public:
    Headless(const Options& o, const ColorTable& colors, Surface desktop, Script script)
        : screen_(std::move(desktop), colors), player_(std::move(script), screen_, o.screen),
          windir_(o.windir), start_seconds_(o.start_time ? *o.start_time : std::time(nullptr)) {}

    Size screen_size() const override { return screen_.size(); }
    std::unique_ptr<TopLevel> create_toplevel(const TopLevelAttributes& attributes) override {
        return screen_.create(attributes);
    }
    void restack(std::span<TopLevel* const> bottom_to_top) override { screen_.restack(bottom_to_top); }

    Point cursor_pos() override { return player_.cursor(); }
    void warp_cursor(Point p) override { player_.warp(p); }
    void beep() override { ++beeps_; }
    void set_cursor(PointerShape shape) override { cursor_ = shape; }

    uint64_t now_ms() override { return player_.now_ms(); }
    // Follows the virtual clock from the start second and drops the fraction: at 2500 ms it is the
    // start plus 2.
    int64_t wall_seconds() override { return start_seconds_ + static_cast<int64_t>(player_.now_ms() / 1000); }
    bool next_event(std::optional<uint64_t> deadline, RawEvent& out) override {
        return player_.next_event(deadline, out);
    }
    std::string instance_key() const override { return windir_; }

    const PresentStats& present_stats() const override { return screen_.stats(); }
    void reset_present_stats() override { screen_.reset_stats(); }
    const Surface& composed_screen() override { return screen_.compose(); }
    uint64_t beeps() const override { return beeps_; }
    PointerShape cursor() const override { return cursor_; }

private:
    // Declared before player_, which is handed a reference to it: it must be built first and
    // destroyed last.
    Screen screen_;
    Player player_;
    std::string windir_;
    int64_t start_seconds_;
    uint64_t beeps_ = 0;
    PointerShape cursor_ = PointerShape::Arrow;
};

} // namespace

// Stops at the first step that fails; the helper that refused was given error to fill in.
std::unique_ptr<Backend> make_headless_backend(const Options& options, const ColorTable& colors,
                                               std::string& error) {
    if (!headless::screen_size_ok(options.screen, error)) return nullptr;
    std::optional<Script> script;
    // An empty path leaves script unset, which selects the demo further down.
    if (!options.script_path.empty()) {
        script = headless::load_script(options.script_path, error);
        if (!script) return nullptr;
    }
    std::optional<Surface> desktop = headless::load_desktop(options, colors, error);
    if (!desktop) return nullptr;
    // The demo makes a directory, so it comes once nothing else can fail.
    if (!script) {
        script = headless::demo(options.screen, error);
        if (!script) return nullptr;
    }
    return std::make_unique<Headless>(options, colors, std::move(*desktop), std::move(*script));
}

HeadlessBackend* as_headless(Backend* b) { return dynamic_cast<HeadlessBackend*>(b); }

} // namespace pelorin::backend
