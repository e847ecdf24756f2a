// What a program's end means for the run, the same for every keeper: the
// one rule that turns a child's exit into an unlock, the end of the run, or
// a restart behind a covered screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pelorin::keeper {

struct ProgramEnd {
    enum class Kind {
        Unlock,  // its saver ended as the program ended it: the run ends with 0
        End,     // unprotected: the run ends with status
        Restart, // protected: the screen stays covered and another starts
    };
    Kind kind = Kind::Restart;
    int status = 0;  // for End
    std::string how; // for standard error: "was killed by SIGSEGV", ...
};

// Status 0 is an unlock only after the program said Released: one whose
// connection was cut before its saver existed ends with 0 too.
ProgramEnd judge_end(int wait_status, bool released, bool locks);

// The milliseconds from now until the prompt may come again, as the link
// carries them.
int32_t ms_until_prompt(std::chrono::steady_clock::time_point prompt_again_at,
                        std::chrono::steady_clock::time_point now);

} // namespace pelorin::keeper
