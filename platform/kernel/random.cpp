// The C runtime's rand() and srand() as the program was built with them.
#include "platform/core/api_guard.h"
#include "win16.h"

namespace {
uint32_t random_state = 1;
} // namespace

void SeedRandom(UINT seed) try { random_state = seed; }
PELORIN_API_CATCH()

int16_t NextRandom(void) try {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int16_t>((random_state >> 16) & 0x7FFF);
}
PELORIN_API_CATCH(0)
