// Shared set-up for the animation's unit tests: the module state that the
// motion and colour routines read, set directly.
#pragma once

#include <functional>

#include "res/scr.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "win16.h"

namespace saver_test {

// Puts the animation in a known state. The 256-colour class without a palette
// record keeps colour picks and drift away from GDI.
inline void ResetAnimation(UINT boundFlag, UINT colorClass, UINT paletteMode, int16_t width, int16_t height) {
    SaverSettings = SAVERSETTINGS{};
    SaverSettings.BoundFlag = boundFlag;
    SaverSettings.PaletteMode = paletteMode;
    SaverSettings.timerInterval = 50;
    SaverColorClass = colorClass;
    SaverGeometry.client = RECT{0, 0, width, height};
    SaverGeometry.halfWidth = (int16_t)(width / 2);
    SaverGeometry.quarterWidth = (int16_t)(width / 4);
    BallPalette.record = nullptr;
    BallMotion = BALLMOTION{};
    BallColor = BALLCOLOR{};
}

// How many draws `act` took from the generator seeded with `seed`, found by
// matching the draws that follow it against the seeded sequence.
inline int DrawsTaken(UINT seed, const std::function<void()>& act) {
    SeedRandom(seed);
    act();
    int16_t after[4] = {NextRandom(), NextRandom(), NextRandom(), NextRandom()};
    SeedRandom(seed);
    int16_t window[4] = {NextRandom(), NextRandom(), NextRandom(), NextRandom()};
    for (int taken = 0; taken < 1000; taken++) {
        if (window[0] == after[0] && window[1] == after[1] && window[2] == after[2] && window[3] == after[3])
            return taken;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = window[3];
        window[3] = NextRandom();
    }
    return -1;
}

// The i-th draw (from 0) after seeding.
inline int16_t NthDraw(UINT seed, int index) {
    SeedRandom(seed);
    int16_t value = 0;
    for (int i = 0; i <= index; i++) value = NextRandom();
    return value;
}

} // namespace saver_test
