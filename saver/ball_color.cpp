// The ball's colour: the pick, the drift and the ten shade levels.
#include "win16.h"
#include "saver/saver.h"
#include "settings/settings.h"

BALLCOLOR BallColor;
BALLPALETTE BallPalette;
COLORREF LevelColors[BALL_LEVELS];

const SHADELEVEL ShadeLevels[BALL_LEVELS] = {
    {0, 0, 64},   {33, 1, 61},   {65, 2, 58},   {95, 4, 54},   {125, 6, 50},
    {155, 8, 46}, {180, 10, 42}, {215, 13, 36}, {235, 16, 31}, {255, 20, 26},
};

// The 16-colour class's ball colours; black is not among them.
const COLORREF BallColorTable[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),   RGB(255, 0, 0),   RGB(255, 0, 255),
    RGB(0, 255, 0),     RGB(0, 255, 255), RGB(255, 255, 0), RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(0, 0, 128),   RGB(128, 0, 0),   RGB(128, 0, 128),
    RGB(0, 128, 0),     RGB(0, 128, 128), RGB(128, 128, 0), RGB(128, 128, 128),
};

#define DRIFT_CEILING 200
#define DARK_RANGE    48
#define LIGHT_TOP     220
#define LIGHT_RANGE   200

// Drift moves the base colour, which the 16-colour class never shows: its ball takes a fixed table
// entry.
BOOL ColorsDrift(void)
{
    return SaverSettings.PaletteMode == 0 && SaverColorClass != COLORCLASS_16;
}

// Moves base towards white by brightness/255: 0 keeps base and 255 gives white. Base 100 at
// brightness 125 gives 155 * 125 / 255 = 75, so 175. The long keeps the product from overflowing a
// 16-bit int.
BYTE LevelChannel(int16_t base, int16_t brightness)
{
    long value = base + ((long)(255 - base) * brightness) / 255;
    if (value < 0)
        value = 0;
    if (value > 255)
        value = 255;
    return (BYTE)value;
}

// With non-negative draws the speed is 3 to 6 either way, never 0: draws 7 and 10 give sign +1 and
// magnitude 2 + 3, so 5.
static int16_t DrawDriftVelocity(void)
{
    int16_t signDraw = NextRandom();
    int16_t magnitudeDraw = NextRandom();
    return (int16_t)((2 * (signDraw % 2) - 1) * (magnitudeDraw % 4 + 3));
}

void RollDriftVelocities(void)
{
    // Rolls again while all three channels move the same way, which would mostly brighten or
    // darken the ball instead of changing its hue.
    for (;;) {
        BallColor.driftRed = DrawDriftVelocity();
        BallColor.driftGreen = DrawDriftVelocity();
        BallColor.driftBlue = DrawDriftVelocity();
        BOOL allUp = BallColor.driftRed > 0 && BallColor.driftGreen > 0 && BallColor.driftBlue > 0;
        BOOL allDown = BallColor.driftRed < 0 && BallColor.driftGreen < 0 && BallColor.driftBlue < 0;
        if (!allUp && !allDown)
            return;
    }
}

static PALETTEENTRY LevelEntry(int16_t level)
{
    int16_t brightness = ShadeLevels[level].brightness;
    PALETTEENTRY entry;
    entry.peRed = LevelChannel(BallColor.baseRed, brightness);
    entry.peGreen = LevelChannel(BallColor.baseGreen, brightness);
    entry.peBlue = LevelChannel(BallColor.baseBlue, brightness);
    entry.peFlags = 0;
    return entry;
}

static COLORREF LevelColor(int16_t level)
{
    PALETTEENTRY entry = LevelEntry(level);
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// 256 colours: the record (when it exists) and the second array get the entry.
static void StorePaletteEntry(int16_t level)
{
    PALETTEENTRY entry = LevelEntry(level);
    if (BallPalette.record)
        BallPalette.record->palPalEntry[level] = entry;
    BallPalette.entries[level] = entry;
}

// With non-negative draws, dark gives 0 to 47 and light 21 to 220.
static int16_t PickChannel(BOOL dark)
{
    int16_t r = NextRandom();
    return dark ? (int16_t)(r % DARK_RANGE) : (int16_t)(LIGHT_TOP - r % LIGHT_RANGE);
}

void PickBallColor(void)
{
    RollDriftVelocities();
    // One channel is always dark, so the pick cannot come out near white.
    int16_t darkChannel = NextRandom() % 3;
    BallColor.baseRed = PickChannel(darkChannel == 0);
    BallColor.baseGreen = PickChannel(darkChannel == 1);
    BallColor.baseBlue = PickChannel(darkChannel == 2);

    for (int16_t level = 0; level < BALL_LEVELS; level++) {
        if (SaverColorClass == COLORCLASS_256) {
            StorePaletteEntry(level);
        } else if (SaverColorClass == COLORCLASS_DIRECT) {
            LevelColors[level] = LevelColor(level);
            PaintBallCircle(level, LevelColors[level]);
        }
    }
    if (SaverColorClass == COLORCLASS_16) {
        // The range 1 to 15 skips black at index 0; this class paints only circle 0.
        int16_t k = NextRandom() % 15 + 1;
        PaintBallCircle(0, BallColorTable[k]);
    }
}

// An overshooting step flips the drift and leaves the base where it was.
static void DriftChannel(int16_t* base, int16_t* drift)
{
    int16_t sum = (int16_t)(*base + *drift);
    // Both limits are allowed values. Base 198 with drift 5 would reach 203, so the drift becomes
    // -5 and base stays 198; the next step gives 193.
    if (sum > DRIFT_CEILING || sum < 0)
        *drift = (int16_t) - *drift;
    else
        *base = sum;
}

void DriftBallColor(void)
{
    DriftChannel(&BallColor.baseRed, &BallColor.driftRed);
    DriftChannel(&BallColor.baseGreen, &BallColor.driftGreen);
    DriftChannel(&BallColor.baseBlue, &BallColor.driftBlue);

    // With 256 colours only the palette entries change here, and no circle is painted. Direct
    // colour has no palette to alter, so each circle is painted again in its new shade.
    for (int16_t level = 0; level < BALL_LEVELS; level++) {
        if (SaverColorClass == COLORCLASS_256)
            StorePaletteEntry(level);
        else if (SaverColorClass == COLORCLASS_DIRECT)
            PaintBallCircle(level, LevelColor(level));
    }
}
