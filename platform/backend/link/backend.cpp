// The backend of the keeper's child: windows through the compositor, raw
// events from the link and the signal pipe, the pointer as the keeper
// reports it, and the clock.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <unistd.h>

#include "platform/backend/link/compositor.h"
#include "platform/backend/link/event_queue.h"
#include "platform/backend/link/link.h"
#include "platform/core/link_protocol.h"
#include "platform/core/options.h"
#include "platform/core/runtime.h"
#include "platform/core/signal_pipe.h"
#include "platform/core/unique_fd.h"

namespace pelorin::backend {

namespace {

using Clock = std::chrono::steady_clock;
using linked::Compositor;
using linked::EventQueue;
using Kind = RawEvent::Kind;

constexpr int kFirstScreenPatienceMs = 5000;

Ending ending_of(int signal) {
    switch (signal) {
    case SIGINT: return Ending::Interrupt;
    case SIGHUP: return Ending::Hangup;
    default: return Ending::Close;
    }
}

bool stats_enabled() { return options().stats; }

class LinkBackend final : public Backend {
public:
    LinkBackend(int fd, const Options& o, const ColorTable& colors)
        : link_(fd), compositor_(colors, fd), start_(Clock::now()),
          wall_start_(o.start_time ? *o.start_time : static_cast<int64_t>(std::time(nullptr))) {}

    ~LinkBackend() override {
        if (stats_enabled())
            std::fprintf(stderr, "pelorin.scr: stats: first frame %.1f ms after start\n",
                         compositor_.first_frame_ms().value_or(-1));
    }

    // Takes what the keeper sends until its first Screen message.
    bool start(std::string& error) {
        const uint64_t until = now_ms() + kFirstScreenPatienceMs;
        while (!have_screen_) {
            link::Message m;
            switch (link::receive_from_keeper(link_.get(), m)) {
            case link::Received::Message:
                if (!take(m, error)) return false;
                continue;
            case link::Received::Gone:
                error = "the keeper closed the link before it sent the screen";
                return false;
            case link::Received::Nothing: break;
            }
            const uint64_t now = now_ms();
            if (now >= until) {
                error = "the keeper sent no screen";
                return false;
            }
            pollfd p{link_.get(), POLLIN, 0};
            poll(&p, 1, static_cast<int>(until - now));
        }
        return true;
    }

    Size screen_size() const override { return compositor_.size(); }
    std::optional<double> dots_per_inch() const override { return dpi_; }

    std::unique_ptr<TopLevel> create_toplevel(const TopLevelAttributes& attributes) override {
        return compositor_.create(attributes);
    }
    void restack(std::span<TopLevel* const> bottom_to_top) override { compositor_.restack(bottom_to_top); }

    // The keeper reports every move; our own warps count from when they are asked.
    Point cursor_pos() override { return cursor_; }
    void warp_cursor(Point p) override {
        const Size s = compositor_.size();
        cursor_ = {std::clamp(p.x, 0, std::max(0, s.width - 1)),
                   std::clamp(p.y, 0, std::max(0, s.height - 1))};
        link::send_warp(link_.get(), cursor_);
    }
    void set_cursor(PointerShape shape) override {
        if (shape_ == shape) return;
        shape_ = shape;
        link::send_cursor(link_.get(), shape);
    }
    void beep() override { link::send_beep(link_.get()); }

    // The keeper holds the grabs for the whole run. Letting go, the saver
    // has ended as the program ended it: the keeper hears so, for only then
    // is the program's status 0 an unlock.
    InputHold hold_input(bool hold, std::string&) override {
        if (hold) return InputHold::Held;
        link::send_released(link_.get());
        return InputHold::Refused;
    }

    void share_guesses(const GuessRecord& r) override {
        const uint64_t now = now_ms();
        const int64_t ahead =
            r.prompt_again_at_ms > now ? static_cast<int64_t>(r.prompt_again_at_ms - now) : 0;
        link::send_guesses(link_.get(), r.wrong_in_a_row,
                           static_cast<int32_t>(std::min<int64_t>(ahead, link::kLongestGuessDelayMs)), true);
    }

    uint64_t now_ms() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }
    int64_t wall_seconds() override {
        return wall_start_ + std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count();
    }

    bool next_event(std::optional<uint64_t> deadline, RawEvent& out) override {
        for (;;) {
            if (signal_ready_) {
                for (int s : signals_.take()) push_terminate(ending_of(s));
                signal_ready_ = false;
            }
            if (events_.pop(out)) return true;
            if (link_ready_) {
                read_link();
                if (!events_.empty()) continue;
            }
            int timeout = -1;
            if (deadline) {
                const uint64_t now = now_ms();
                if (now >= *deadline) return false;
                timeout = static_cast<int>(std::min<uint64_t>(*deadline - now, 60'000));
            }
            // Negative descriptors are left out of the poll.
            pollfd fds[2] = {{link_.get(), POLLIN, 0}, {signals_.ok() ? signals_.fd() : -1, POLLIN, 0}};
            if (poll(fds, 2, timeout) > 0) {
                link_ready_ = fds[0].revents != 0;
                signal_ready_ = (fds[1].revents & POLLIN) != 0;
            }
        }
    }

    // The keeper holds the instance lock for its child.
    std::string instance_key() const override { return "keeper-child"; }

private:
    // What is waiting on the link, as long as the queue has room.
    // In batches, one call each: a batch that was not full was all that
    // waited, and no read is made to find nothing.
    void read_link() {
        while (!events_.full()) {
            bool gone = false;
            const size_t room = std::min(batch_.size(), events_.room());
            const size_t n =
                link::receive_many_from_keeper(link_.get(), std::span(batch_.data(), room), gone);
            for (size_t i = 0; i < n; ++i) {
                std::string why;
                if (!take(batch_[i], why)) {
                    std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
                    keeper_gone();
                }
            }
            if (gone) keeper_gone();
            if (n < room) {
                link_ready_ = false;
                return;
            }
        }
    }

    bool take(link::Message& m, std::string& why) {
        switch (m.kind) {
        case link::Kind::Screen: return on_screen(m.screen, m.files, why);
        case link::Kind::Input: on_input(m.input); return true;
        case link::Kind::Ping: link::send_pong(link_.get(), m.small.value); return true;
        case link::Kind::Guesses:
            // Another monitor's program counted a guess, or this one
            // started into a lock that has.
            guess_record() = {static_cast<uint16_t>(m.small.value),
                              now_ms() + static_cast<uint64_t>(m.small.x)};
            return true;
        default: return true;
        }
    }

    bool on_screen(const link::ScreenMessage& s, UniqueFd (&files)[2], std::string& why) {
        const Size before = compositor_.size();
        if (!have_screen_) compositor_.set_output(s.output);
        if (!compositor_.attach(s, files, have_screen_, why)) return false;
        // The keeper keeps the images it replaced until the program has the new ones.
        link::send_screen_taken(link_.get(), s.serial);
        cursor_ = {s.pointer_x, s.pointer_y};
        if (s.dpi_milli) dpi_ = s.dpi_milli / 1000.0;
        // Programs that start in the same second on monitors of one size
        // would fly the same flight: each one's clock starts a second apart.
        if (!have_screen_) wall_start_ += s.output;
        const Size now = compositor_.size();
        if (have_screen_ && now != before) {
            RawEvent e;
            e.kind = Kind::ScreenResized;
            e.size = now;
            events_.push(e);
        }
        have_screen_ = true;
        return true;
    }

    void on_input(const link::InputMessage& m) {
        RawEvent e;
        e.pos = {m.x, m.y};
        cursor_ = e.pos;
        switch (m.input) {
        case link::InputKind::KeyDown:
        case link::InputKind::KeyUp:
            e.kind = m.input == link::InputKind::KeyDown ? Kind::KeyDown : Kind::KeyUp;
            e.key = link::key_of(m);
            break;
        case link::InputKind::Motion: e.kind = Kind::Motion; break;
        case link::InputKind::ButtonDown:
        case link::InputKind::ButtonUp:
            e.kind = m.input == link::InputKind::ButtonDown ? Kind::ButtonDown : Kind::ButtonUp;
            e.button = static_cast<Button>(m.button);
            break;
        }
        events_.push(e);
    }

    void push_terminate(Ending ending) {
        RawEvent e;
        e.kind = Kind::Terminate;
        e.ending = ending;
        events_.push(e);
    }

    // Nobody holds the screen any more: a locked saver has lost its lock,
    // and says so in its status (the platform's rule).
    [[noreturn]] static void keeper_gone() {
        std::fprintf(stderr, "pelorin.scr: the keeper is gone; ending\n");
        const int status = display_lost_status();
        std::fflush(nullptr);
        std::exit(status);
    }

    UniqueFd link_; // the link to the keeper, closed last
    Compositor compositor_;
    EventQueue events_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP};
    Clock::time_point start_;
    int64_t wall_start_;
    bool have_screen_ = false;
    Point cursor_;
    std::optional<double> dpi_;
    // The keeper's pointer shape is not known until the program sets one.
    std::optional<PointerShape> shape_;
    std::array<link::Message, 16> batch_{};
    bool link_ready_ = true;
    bool signal_ready_ = true;
};

} // namespace

std::unique_ptr<Backend> make_link_backend(int fd, const Options& options, const ColorTable& colors,
                                           std::string& error) {
    auto b = std::make_unique<LinkBackend>(fd, options, colors);
    if (!b->start(error)) return nullptr;
    return b;
}

} // namespace pelorin::backend
