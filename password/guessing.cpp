// Guessing is slowed down: after the third wrong password in a row the
// prompt stays away for a while, one second and then twice as long after
// every further wrong one, at most thirty. The animation goes on meanwhile.
#include "password/password.h"
#include "win16.h"

#define FREE_GUESSES     3
#define FIRST_DELAY_MS   1000L
#define LONGEST_DELAY_MS 30000L

static WORD WrongInARow;
static DWORD PromptAgainAt;

// Called when a prompt has ended on a password: right or wrong.
void CountPasswordGuess(BOOL right)
{
    if (right) {
        WrongInARow = 0;
        return;
    }
    if (WrongInARow < 0xFFFF)
        WrongInARow++;
    if (WrongInARow < FREE_GUESSES)
        return;
    DWORD delay = FIRST_DELAY_MS;
    for (WORD n = FREE_GUESSES; n < WrongInARow && delay < LONGEST_DELAY_MS; n++)
        delay *= 2;
    if (delay > LONGEST_DELAY_MS)
        delay = LONGEST_DELAY_MS;
    PromptAgainAt = GetTickCount() + delay;
}

// Whether the prompt must stay away now.
BOOL GuessingDelayed(void)
{
    return WrongInARow >= FREE_GUESSES && (LONG)(GetTickCount() - PromptAgainAt) < 0;
}
