/*
 * Decides from a wait status, and from what the program said before, how the run goes on, and
 * computes the delay before the next prompt.
 */
#include "platform/keeper_shared/program_end.h"

#include <algorithm>

#include <sys/wait.h>

#include "platform/core/link_protocol.h"
#include "platform/keeper_shared/child.h"

namespace pelorin::keeper {

ProgramEnd judge_end(int wait_status, bool released, bool locks) {
    // The exit status means something only after WIFEXITED; a killed child must not pass for one
    // that ended with 0.
    const bool status_0 = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    if (status_0 && released) return {ProgramEnd::Kind::Unlock, 0, {}};
    if (!locks)
        return {ProgramEnd::Kind::End, status_of_end(wait_status), status_0 ? "" : describe_end(wait_status)};
    return {ProgramEnd::Kind::Restart, 0,
            status_0 ? "ended with status 0, not unlocked" : describe_end(wait_status)};
}

int32_t ms_until_prompt(std::chrono::steady_clock::time_point prompt_again_at,
                        std::chrono::steady_clock::time_point now) {
    const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(prompt_again_at - now).count();
    // A time already past gives 0. Clamping in 64 bits comes before the narrowing, so a distant
    // time cannot wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(ahead, 0, link::kLongestGuessDelayMs));
}

} // namespace pelorin::keeper
