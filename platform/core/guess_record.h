// The record of wrong passwords behind the program's GetGuessRecord and
// SetGuessRecord, where a backend can reach it: the link backend shares it
// with the keeper's other programs.
#pragma once

#include <cstdint>

namespace pelorin {

struct GuessRecord {
    uint16_t wrong_in_a_row = 0;
    uint64_t prompt_again_at_ms = 0; // on the backend's now_ms clock
};

GuessRecord& guess_record();

} // namespace pelorin
