/*
 * Keeps the link state and deadlines of one slot. Nothing here waits: ping_at and restart_at are
 * left in the slot for the caller's loop to act on.
 */
#include "platform/keeper_shared/program_slot.h"

#include <csignal>
#include <cstdio>

namespace pelorin::keeper {

void open_link(ProgramSlot& p) {
    p.link_open = true;
    // A Released left from the child before would let judge_end take this one's status 0 for an
    // unlock.
    p.released = false;
    p.over_saver = false;
    p.heard_at = ProgramSlot::Clock::now();
    p.ping_at = p.heard_at + kPingEvery;
}

void close_link(ProgramSlot& p) {
    p.link_open = false;
    p.ping_at.reset();
}

bool ping_or_kill_hung(ProgramSlot& p, ProgramSlot::Clock::time_point now) {
    if (now - p.heard_at >= kAnswerWithin) {
        std::fprintf(stderr, "pelorin.scr: the saver stopped answering\n");
        close_link(p);
        p.blank = true;
        // SIGKILL ends a stopped process too.
        p.child.signal(SIGKILL);
        return true;
    }
    if (p.ping_at && now >= *p.ping_at) {
        link::send_ping(p.child.link_fd(), ++p.ping_serial);
        // Counted from now and not from the missed time, so a late keeper does not send a burst of
        // pings.
        p.ping_at = now + kPingEvery;
    }
    return false;
}

void schedule_restart(ProgramSlot& p, const std::string& how) {
    // ran_for needs the end time that reap sets, so the child must have been collected.
    const auto wait = p.backoff.after_death(p.child.ran_for());
    std::fprintf(stderr, "pelorin.scr: the saver %s; the screen stays locked, starting it again in %lld s\n",
                 how.c_str(), static_cast<long long>(wait.count()));
    p.restart_at = ProgramSlot::Clock::now() + wait;
}

} // namespace pelorin::keeper
