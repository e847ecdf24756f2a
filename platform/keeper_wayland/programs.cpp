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

void Keeper::start_child(Screen& s) {
    s.restart_at.reset();
    s.started = true;
    std::string why;
    if (!s.child.start(settings_.program, settings_.argv, why)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
        child_ended(s, 127 << 8);
        return;
    }
    keeper::open_link(s);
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
    keeper::read_link(s, all, batch_, [&](const link::Message& m) { on_message(s, m); });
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
    if (!shown && prompt_screen_ == &s) prompt_screen_ = keeper::first_over_saver(screens_);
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
    if (keeper::ping_or_kill_hung(s, now) && s.surface) s.surface->set_black(true);
}

void Keeper::child_ended(Screen& s, int wait_status) {
    keeper::close_link(s);
    if (prompt_screen_ == &s) on_over_saver(s, false);
    s.over_saver = false;
    if (s.leaving) {
        remove_screen(s);
        return;
    }
    if (closing_) {
        if (!keeper::any_running(screens_)) finish(0);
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
    keeper::schedule_restart(s, end.how);
}

void Keeper::on_signals() {
    for (int sig : signals_.take()) {
        switch (sig) {
        case SIGCHLD:
            // What a child said before it ended is heard first, all of it.
            keeper::reap_children(
                screens_, finished_, [&](Screen& s) { read_link(s, true); },
                [&](Screen& s, int wait_status) { child_ended(s, wait_status); });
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

// A close: the children end as their savers close, then the keeper, with 0.
void Keeper::close_saver() {
    if (!keeper::any_running(screens_)) {
        finish(0);
        return;
    }
    closing_ = true;
    keeper::end_children(screens_);
    kill_at_ = Clock::now() + keeper::kCloseGrace;
}

} // namespace pelorin::keeper_wayland
