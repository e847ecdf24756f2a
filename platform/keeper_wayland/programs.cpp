// The programs, one an output: started, told their screen, heard over their
// links, pinged, restarted after a crash while protected, as under X11.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/keeper_shared/program_end.h"
#include "platform/keeper_shared/waits.h"
#include "platform/keeper_wayland/keeper_class.h"

namespace pelorin::keeper_wayland {

namespace {
// Packets read at one go, so that a child that floods its link cannot keep
// the keeper from the compositor.
constexpr int kPacketsPerRead = 64;
constexpr auto kCloseGrace = std::chrono::seconds(5);
} // namespace

void Keeper::start_child(Screen& s) {
    s.restart_at.reset();
    s.started = true;
    std::string why;
    if (!s.child.start(settings_.program, settings_.argv, why)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
        child_ended(s, 127 << 8);
        return;
    }
    s.link_open = true;
    s.released = false;
    s.over_saver = false;
    s.heard_at = Clock::now();
    s.ping_at = s.heard_at + kPingEvery;
    tell_screen(s);
    if (wrong_in_a_row_) tell_guesses(s);
}

// The Screen message, the first a child gets, and again with each new
// image: the image's descriptor (then the snapshot's) travels with it.
void Keeper::tell_screen(Screen& s) {
    if (!s.link_open || !s.image.valid()) return;
    link::ScreenMessage m;
    m.serial = s.serial;
    m.image = s.image.layout();
    std::array<int, 2> fds{s.image.fd(), -1};
    size_t n = 1;
    if (s.snapshot.valid()) {
        m.snapshot = s.snapshot.layout();
        fds[n++] = s.snapshot.fd();
    }
    m.pointer_x = s.pointer.x;
    m.pointer_y = s.pointer.y;
    m.dpi_milli = s.dpi_milli;
    m.output = s.number;
    // A child behind with its input may have no room now; it is told again.
    s.screen_unsent = !link::send_screen(s.child.link_fd(), m, std::span<const int>(fds.data(), n));
}

void Keeper::read_link(Screen& s, bool all) {
    if (!s.link_open) return;
    bool heard = false;
    for (int read = 0; (all || read < kPacketsPerRead) && s.link_open;) {
        bool gone = false;
        const size_t n = link::receive_many_from_program(s.child.link_fd(), batch_, gone);
        for (size_t i = 0; i < n; ++i) on_message(s, batch_[i]);
        heard = heard || n > 0;
        read += static_cast<int>(n);
        if (gone) {
            // Gone, or talking nonsense: its end comes with SIGCHLD.
            s.link_open = false;
            s.ping_at.reset();
        }
        if (n < batch_.size()) break;
    }
    if (heard) s.heard_at = Clock::now();
}

void Keeper::on_message(Screen& s, const link::Message& m) {
    switch (m.kind) {
    case link::Kind::Present: {
        if (s.blank || s.leaving || !s.surface) break;
        std::array<Rect, link::PresentMessage::kMaxRects> rects{};
        const uint32_t n = std::min(m.present.count, link::PresentMessage::kMaxRects);
        for (uint32_t i = 0; i < n; ++i)
            rects[i] = {m.present.rects[i][0], m.present.rects[i][1], m.present.rects[i][2],
                        m.present.rects[i][3]};
        s.surface->damage(std::span<const Rect>(rects.data(), n));
        break;
    }
    case link::Kind::Cursor:
        s.shape = static_cast<backend::PointerShape>(m.small.value);
        if (input_target() == &s) show_shape();
        break;
    // A Wayland client cannot move the pointer, nor ring a bell.
    case link::Kind::Warp:
    case link::Kind::Beep: break;
    case link::Kind::Released: s.released = true; break;
    case link::Kind::OverSaver: on_over_saver(s, m.small.value != 0); break;
    case link::Kind::Guesses: on_guesses(s, m.small); break;
    default: break; // a Pong: that it came is all
    }
}

// One prompt at a time: the first program that shows a window over its
// saver has every key and button until it hides it.
void Keeper::on_over_saver(Screen& s, bool shown) {
    if (s.leaving && shown) return;
    s.over_saver = shown;
    if (shown && !prompt_screen_) prompt_screen_ = &s;
    if (!shown && prompt_screen_ == &s) {
        prompt_screen_ = nullptr;
        for (auto& o : screens_)
            if (o->over_saver && !o->leaving) {
                prompt_screen_ = o.get();
                break;
            }
    }
    show_shape();
}

void Keeper::on_guesses(Screen& from, const link::SmallMessage& m) {
    wrong_in_a_row_ = m.value;
    prompt_again_at_ = Clock::now() + std::chrono::milliseconds(m.x);
    for (auto& o : screens_)
        if (o.get() != &from) tell_guesses(*o);
}

void Keeper::tell_guesses(Screen& s) {
    if (!s.link_open || s.leaving) return;
    link::send_guesses(s.child.link_fd(), wrong_in_a_row_,
                       keeper::ms_until_prompt(prompt_again_at_, Clock::now()), false);
}

// A child that has sent nothing, not even a pong, for a few seconds has
// hung: its output turns black and it goes as after a crash.
void Keeper::check_answers(Screen& s, Clock::time_point now) {
    if (!s.link_open || !s.child.running()) return;
    if (s.screen_unsent) tell_screen(s);
    if (now - s.heard_at >= kAnswerWithin) {
        std::fprintf(stderr, "pelorin.scr: the saver stopped answering\n");
        s.link_open = false;
        s.ping_at.reset();
        s.blank = true;
        if (s.surface) s.surface->set_black(true);
        // SIGKILL ends a stopped process too; its end is the usual SIGCHLD.
        s.child.signal(SIGKILL);
        return;
    }
    if (s.ping_at && now >= *s.ping_at) {
        link::send_ping(s.child.link_fd(), ++s.ping_serial);
        s.ping_at = now + kPingEvery;
    }
}

void Keeper::child_ended(Screen& s, int wait_status) {
    s.link_open = false;
    s.ping_at.reset();
    if (prompt_screen_ == &s) on_over_saver(s, false);
    s.over_saver = false;
    if (s.leaving) {
        remove_screen(s);
        return;
    }
    if (closing_) {
        if (!any_running()) finish(0);
        return;
    }
    const keeper::ProgramEnd end = keeper::judge_end(wait_status, s.released, locks_);
    if (end.kind == keeper::ProgramEnd::Kind::Unlock) {
        unlock_ = true;
        finish(0);
        return;
    }
    if (end.kind == keeper::ProgramEnd::Kind::End) {
        if (!end.how.empty()) std::fprintf(stderr, "pelorin.scr: the saver %s\n", end.how.c_str());
        finish(end.status);
        return;
    }
    // Nothing writes into the image now: black until the next child draws.
    for (int y = 0; y < s.image.height(); ++y)
        std::memset(s.image.row(y), 0, static_cast<size_t>(s.image.width()) * 4);
    s.blank = false;
    if (s.surface) {
        s.surface->set_black(false);
        s.surface->damage_all();
    }
    s.shape = backend::PointerShape::Hidden;
    show_shape();
    const auto wait = s.backoff.after_death(s.child.ran_for());
    std::fprintf(stderr, "pelorin.scr: the saver %s; the screen stays locked, starting it again in %lld s\n",
                 end.how.c_str(), static_cast<long long>(wait.count()));
    s.restart_at = Clock::now() + wait;
}

void Keeper::on_signals() {
    for (int sig : signals_.take()) {
        switch (sig) {
        case SIGCHLD:
            // What a child said before it ended is heard first, all of it.
            for (size_t i = 0; i < screens_.size() && !finished_;) {
                Screen& s = *screens_[i];
                read_link(s, true);
                int wait_status = 0;
                const size_t before = screens_.size();
                if (s.child.reap(wait_status)) child_ended(s, wait_status);
                if (screens_.size() == before) ++i;
            }
            break;
        case SIGTERM:
        case SIGINT:
        case SIGHUP:
            if (keeper::closes_saver(sig, locks_)) close_saver();
            break;
        default: break;
        }
        if (finished_) return;
    }
}

bool Keeper::any_running() const {
    for (const auto& s : screens_)
        if (s->child.running()) return true;
    return false;
}

// A close: the children end as their savers close, then the keeper, with 0.
void Keeper::close_saver() {
    if (!any_running()) {
        finish(0);
        return;
    }
    closing_ = true;
    for (auto& s : screens_) {
        s->restart_at.reset();
        s->child.signal(SIGTERM);
    }
    kill_at_ = Clock::now() + kCloseGrace;
}

} // namespace pelorin::keeper_wayland
