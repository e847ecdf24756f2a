// The record of wrong passwords: one for the whole lock, which the backend
// shares where several programs make the lock.
#include "platform/core/api_guard.h"
#include "platform/core/guess_record.h"
#include "platform/core/runtime.h"
#include "win16.h"

void GetGuessRecord(GUESSRECORD* record) try {
    if (!record) return;
    const pelorin::GuessRecord& r = pelorin::guess_record();
    record->wrongInARow = r.wrong_in_a_row;
    record->promptAgainAt = static_cast<DWORD>(r.prompt_again_at_ms);
}
PELORIN_API_CATCH()

void SetGuessRecord(const GUESSRECORD* record) try {
    if (!record) return;
    pelorin::GuessRecord& r = pelorin::guess_record();
    r.wrong_in_a_row = record->wrongInARow;
    // The tick count is the low 32 bits of the backend's clock.
    uint64_t now = GetTickCount();
    if (auto* backend = pelorin::current_backend()) now = backend->now_ms();
    const auto ahead = static_cast<int32_t>(record->promptAgainAt - static_cast<DWORD>(now));
    r.prompt_again_at_ms = static_cast<uint64_t>(static_cast<int64_t>(now) + ahead);
    if (auto* backend = pelorin::current_backend()) backend->share_guesses(r);
}
PELORIN_API_CATCH()
