// Guessing is slowed down: after the third wrong password in a row the
// prompt stays away for a while, one second and then twice as long after
// every further wrong one, at most thirty. The animation goes on meanwhile.
// The count is the platform's guess record, one for the whole lock.
#include "password/password.h"
#include "win16.h"

#define FREE_GUESSES     3
#define FIRST_DELAY_MS   1000L
#define LONGEST_DELAY_MS 30000L

// Called when a prompt has ended on a password: right or wrong.
void CountPasswordGuess(BOOL right)
{
    GUESSRECORD record;
    GetGuessRecord(&record);
    if (right) {
        record.wrongInARow = 0;
        SetGuessRecord(&record);
        return;
    }
    if (record.wrongInARow < 0xFFFF)
        record.wrongInARow++;
    if (record.wrongInARow >= FREE_GUESSES) {
        DWORD delay = FIRST_DELAY_MS;
        for (WORD n = FREE_GUESSES; n < record.wrongInARow && delay < LONGEST_DELAY_MS; n++)
            delay *= 2;
        if (delay > LONGEST_DELAY_MS)
            delay = LONGEST_DELAY_MS;
        record.promptAgainAt = GetTickCount() + delay;
    }
    SetGuessRecord(&record);
}

// Whether the prompt must stay away now.
BOOL GuessingDelayed(void)
{
    GUESSRECORD record;
    GetGuessRecord(&record);
    return record.wrongInARow >= FREE_GUESSES && (LONG)(GetTickCount() - record.promptAgainAt) < 0;
}
