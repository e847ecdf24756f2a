// In-process dialogs on the headless display, driven by steps: each step
// (keys, a click, a check) runs when the platform has nothing left to do,
// the way an input script's next command does.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/keys.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/kernel/windir.h"
#include "platform/user/dialog.h"
#include "platform/user/shutdown.h"
#include "platform/user/window.h"
#include "win16.h"

namespace dialog_test {

using pelorin::backend::RawEvent;

// The headless backend with its input taken from the test's steps.
class StepBackend final : public pelorin::backend::HeadlessBackend {
public:
    explicit StepBackend(std::unique_ptr<pelorin::backend::Backend> inner)
        : inner_(std::move(inner)), view_(pelorin::backend::as_headless(inner_.get())) {}

    std::deque<std::function<void()>> steps;
    std::deque<RawEvent> events;
    bool ran_out = false;

    pelorin::Size screen_size() const override { return inner_->screen_size(); }
    std::unique_ptr<pelorin::backend::TopLevel>
    create_toplevel(const pelorin::backend::TopLevelAttributes& s) override {
        return inner_->create_toplevel(s);
    }
    void restack(std::span<pelorin::backend::TopLevel* const> z) override { inner_->restack(z); }
    pelorin::Point cursor_pos() override { return cursor_; }
    void warp_cursor(pelorin::Point p) override { cursor_ = p; }
    void set_cursor(pelorin::backend::PointerShape shape) override { cursor_shape_ = shape; }
    uint64_t now_ms() override { return now_; }
    int64_t wall_seconds() override { return 1700000000 + static_cast<int64_t>(now_ / 1000); }
    std::string instance_key() const override { return inner_->instance_key(); }
    const pelorin::backend::PresentStats& present_stats() const override { return view_->present_stats(); }
    void reset_present_stats() override { view_->reset_present_stats(); }
    const pelorin::Surface& composed_screen() override { return view_->composed_screen(); }
    void beep() override { inner_->beep(); }
    uint64_t beeps() const override { return view_->beeps(); }
    pelorin::backend::PointerShape cursor() const override { return cursor_shape_; }

    bool next_event(std::optional<uint64_t> deadline, RawEvent& out) override {
        for (;;) {
            if (!events.empty()) {
                out = events.front();
                events.pop_front();
                return true;
            }
            if (steps.empty()) {
                // Whatever waits is ended rather than left hanging.
                if (!ran_out) ADD_FAILURE() << "the test's steps ran out while a loop was waiting";
                ran_out = true;
                PostQuitMessage(0);
                return false;
            }
            // What a step did is handled before the next one runs.
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            if (events.empty()) return false;
        }
    }

    void advance(uint64_t ms) { now_ += ms; }

private:
    std::unique_ptr<pelorin::backend::Backend> inner_;
    pelorin::backend::HeadlessBackend* view_;
    pelorin::Point cursor_{320, 240};
    pelorin::backend::PointerShape cursor_shape_ = pelorin::backend::PointerShape::Arrow;
    uint64_t now_ = 0;
};

// A small form used by many tests: a labelled edit, a check box, a radio
// group and three push buttons. Texts are ASCII with mnemonic pairs.
#define TEST_CHILD (WS_CHILD | WS_VISIBLE)
inline const RESDLGITEM kFormItems[] = {
    {100, "STATIC", TEST_CHILD | SS_LEFT | WS_GROUP, 5, 6, 40, 10, "Name(\x1eN\x1f\xc5):"},
    {101, "EDIT", TEST_CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP, 50, 4, 80, 12, ""},
    {102, "BUTTON", TEST_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 5, 22, 100, 10,
     "Keep(\x1eK\x1f\xb7)"},
    {103, "BUTTON", TEST_CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 36, 40, 10, "One"},
    {104, "BUTTON", TEST_CHILD | BS_AUTORADIOBUTTON, 50, 36, 40, 10, "Two"},
    {105, "BUTTON", TEST_CHILD | BS_AUTORADIOBUTTON, 95, 36, 40, 10, "Three"},
    {IDOK, "BUTTON", TEST_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 5, 52, 40, 14, "OK"},
    {IDCANCEL, "BUTTON", TEST_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 50, 52, 40, 14, "Cancel"},
    {106, "BUTTON", TEST_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 95, 52, 40, 14, "Help(\x1eH\x1f\xcd)"},
};
inline const RESDIALOG kForm = {1,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                10,
                                10,
                                150,
                                72,
                                "Form",
                                12,
                                "\x82l\x82r \x83S\x83V\x83\x62\x83N",
                                kFormItems,
                                sizeof kFormItems / sizeof kFormItems[0]};

struct Command {
    int16_t id;
    WORD code;
    friend bool operator==(const Command&, const Command&) = default;
};
inline std::vector<Command> g_commands;
inline HWND g_dialog = 0;
// Runs before the recording; a nonzero answer is the dialog procedure's.
inline std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> g_extra;

// Records the commands it gets; never ends the dialog by itself.
inline BOOL RecordingDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    if (g_extra)
        if (BOOL r = g_extra(dialog, msg, wParam, lParam)) return r;
    if (msg == WM_COMMAND) {
        g_commands.push_back({static_cast<int16_t>(wParam), HIWORD(lParam)});
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

inline HWND item(int16_t id) { return GetDlgItem(g_dialog, id); }
// The commands that came from one control.
inline std::vector<WORD> codes_from(int16_t id) {
    std::vector<WORD> out;
    for (const Command& c : g_commands)
        if (c.id == id) out.push_back(c.code);
    return out;
}
// Ends the running dialog from a step; the posted message wakes its loop.
inline void end_dialog(int16_t result = 0) {
    EndDialog(g_dialog, result);
    PostMessage(g_dialog, WM_NULL, 0, 0);
}
inline int16_t focus_id() { return GetDlgCtrlID(GetFocus()); }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_dialog = 0;
        g_extra = nullptr;
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() /
               ("pelorin-dialog-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(dir_);
        options_.video = pelorin::Video::Headless;
        options_.windir = dir_.string();
        options_.script_path = (dir_ / "script").string();
        options_.data_dir = (dir_ / "data").string();
        std::ofstream(options_.script_path) << "# driven by the test\n";
        pelorin::set_options(options_);
        pelorin::kernel::set_windows_dir(options_.windir);
        pelorin::gdi::display().configure(options_.colors, options_.screen);
        std::string error;
        auto inner = pelorin::backend::make_headless_backend(options_, pelorin::gdi::display(), error);
        ASSERT_TRUE(inner) << error;
        auto b = std::make_unique<StepBackend>(std::move(inner));
        backend_ = b.get();
        pelorin::install_backend(std::move(b));
    }

    void TearDown() override {
        g_extra = nullptr;
        pelorin::user::destroy_all_windows();
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {}
        pelorin::remove_backend();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Steps, in order.
    void then(std::function<void()> f) { backend_->steps.push_back(std::move(f)); }
    // Key names as the input scripts have them, separated by blanks.
    void keys(const std::string& names) {
        std::istringstream in(names);
        std::string name;
        while (in >> name) {
            auto k = pelorin::backend::headless::key_from_name(name);
            ASSERT_TRUE(k) << name;
            then([this, key = *k] { press(key); });
        }
    }
    // One key as a backend gives it (a kana key: its letter's code and the katakana it types).
    void key(const pelorin::backend::KeyInfo& k) {
        then([this, k] { press(k); });
    }
    void type(const std::string& utf8) {
        std::vector<pelorin::backend::KeyInfo> ks;
        std::string bad;
        ASSERT_TRUE(pelorin::backend::headless::keys_for_text(utf8, ks, bad)) << bad;
        for (const auto& k : ks) then([this, k] { press(k); });
    }
    // A left click at a screen point, or at the centre of a control of the
    // running dialog (found when the step runs).
    void click(pelorin::Point screen_point) {
        then([this, screen_point] { push_click(screen_point); });
    }
    void click_item(int16_t id) {
        then([this, id] { push_click(centre_of(item(id))); });
    }
    // The centre of a control on the screen.
    static pelorin::Point centre_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Runs a dialog from a template modally, as DialogBox does for the
    // program's own templates.
    int16_t run(const RESDIALOG& t, DLGPROC proc, HWND owner = 0) {
        HWND dlg = pelorin::user::dialog::create_from_template(t, 1, owner, proc);
        if (!dlg) return -1;
        pelorin::user::dialog::initialise(dlg, 0);
        return pelorin::user::dialog::run_modal(dlg, owner, MSGF_DIALOGBOX);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    StepBackend* backend_ = nullptr;
    pelorin::Options options_;
    std::filesystem::path dir_;
    static inline int counter_ = 0;

    // Inside a step: the click's events at once.
    void push_click(pelorin::Point p) {
        backend_->warp_cursor(p);
        RawEvent e;
        e.pos = p;
        for (auto kind : {RawEvent::Kind::Motion, RawEvent::Kind::ButtonDown, RawEvent::Kind::ButtonUp}) {
            e.kind = kind;
            backend_->events.push_back(e);
        }
    }

private:
    void press(const pelorin::backend::KeyInfo& k) {
        RawEvent e;
        e.key = k;
        e.kind = RawEvent::Kind::KeyDown;
        backend_->events.push_back(e);
        e.kind = RawEvent::Kind::KeyUp;
        backend_->events.push_back(e);
    }
};

} // namespace dialog_test
