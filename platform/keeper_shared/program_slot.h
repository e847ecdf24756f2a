// A program under a keeper, one for each monitor or output: the child, its
// link and its health, and the rules both keepers follow for it: heard,
// pinged, killed when it hangs, restarted after a crash while protected,
// closed with the rest.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/link_protocol.h"
#include "platform/keeper_shared/child.h"

namespace pelorin::keeper {

// A running child is asked every second whether it still answers; one
// that has sent nothing, not even a pong, for 4 s has hung (a deadlock, a
// SIGSTOP).
inline constexpr auto kPingEvery = std::chrono::seconds(1);
inline constexpr auto kAnswerWithin = std::chrono::seconds(4);
// How long closing children have before they are killed.
inline constexpr auto kCloseGrace = std::chrono::seconds(5);

struct ProgramSlot {
    using Clock = std::chrono::steady_clock;

    Child child;
    Backoff backoff;
    backend::PointerShape shape = backend::PointerShape::Hidden;
    bool link_open = false;
    bool screen_unsent = false;
    // Black, whatever the image holds: a hung child may still write into it.
    bool blank = false;
    // The child said that its saver ended as the program ended it.
    bool released = false;
    // The child shows a window over its saver (the prompt, the notice).
    bool over_saver = false;
    // Its monitor went: the child is closing and the slot goes with it.
    bool leaving = false;
    std::optional<Clock::time_point> restart_at, ping_at;
    Clock::time_point heard_at;
    uint32_t ping_serial = 0;
};

// A child just started: its link is open, it is heard from now and
// pinged in a while, and nothing it said before counts.
void open_link(ProgramSlot& p);
// Gone, hung or talking nonsense: nothing more is read or pinged.
void close_link(ProgramSlot& p);

// Reads what the child sent into batch, each message to on_message: a
// share at a time so that a child that floods its link cannot keep the
// keeper from its display, or all of it (before its end is judged).
// Packets come in batches, one call each: a batch that was not full was
// all that waited, and no read is made to find nothing.
template <class OnMessage>
void read_link(ProgramSlot& p, bool all, std::span<link::Message> batch, OnMessage&& on_message) {
    constexpr int kPacketsPerRead = 64;
    if (!p.link_open) return;
    bool heard = false;
    for (int read = 0; (all || read < kPacketsPerRead) && p.link_open;) {
        bool gone = false;
        const size_t n = link::receive_many_from_program(p.child.link_fd(), batch, gone);
        for (size_t i = 0; i < n; ++i) on_message(batch[i]);
        heard = heard || n > 0;
        read += static_cast<int>(n);
        // Its end comes with SIGCHLD.
        if (gone) close_link(p);
        if (n < batch.size()) break;
    }
    if (heard) p.heard_at = ProgramSlot::Clock::now();
}

// Pings the child when it is due; true when it has hung instead, and was
// killed (its end is the usual SIGCHLD): the caller blacks its part.
bool ping_or_kill_hung(ProgramSlot& p, ProgramSlot::Clock::time_point now);

// After a crash while protected: when to start the child again, said on
// standard error with how it ended.
void schedule_restart(ProgramSlot& p, const std::string& how);

// Over the keeper's slots (pointers to slots, in a container):
template <class Slots>
bool any_running(const Slots& slots) {
    for (const auto& s : slots)
        if (s->child.running()) return true;
    return false;
}

// Every child is asked to end, and none is started again.
template <class Slots>
void end_children(Slots& slots) {
    for (auto& s : slots) {
        s->restart_at.reset();
        s->child.signal(SIGTERM);
    }
}

// Under SIGCHLD: each child that ended is first heard to the end (read_all),
// then judged (ended, which may remove its slot), until finished.
template <class Slots, class ReadAll, class Ended>
void reap_children(Slots& slots, const bool& finished, ReadAll&& read_all, Ended&& ended) {
    for (size_t i = 0; i < slots.size() && !finished;) {
        auto& s = *slots[i];
        read_all(s);
        int wait_status = 0;
        const size_t before = slots.size();
        if (s.child.reap(wait_status)) ended(s, wait_status);
        if (slots.size() == before) ++i;
    }
}

// The slot whose program shows a window over its saver, first in order.
template <class Slots>
auto first_over_saver(Slots& slots) -> decltype(slots.begin()->get()) {
    for (auto& s : slots)
        if (s->over_saver && !s->leaving) return s.get();
    return nullptr;
}

} // namespace pelorin::keeper
