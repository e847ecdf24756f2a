// The ball image and its mask, built once when the saver window is created.
#include "win16.h"
#include "saver/saver.h"
#include "settings/settings.h"

#define BALL_SQUARE_LEFT      64
#define FALLING_SQUARE_TOP    128
#define BILLIARD_SQUARE_TOP   64
#define FALLING_BLOCK_HEIGHT  320
#define BILLIARD_BLOCK_HEIGHT 192

int16_t BallSquareTop(void)
{
    return FallingMode() ? FALLING_SQUARE_TOP : BILLIARD_SQUARE_TOP;
}

int16_t SpriteBlockHeight(void)
{
    return FallingMode() ? FALLING_BLOCK_HEIGHT : BILLIARD_BLOCK_HEIGHT;
}

// A solid shape outlined and filled in one colour; pen and brush live for
// this one call.
static void FillShape(HDC hdc, BOOL ellipse, int16_t left, int16_t top, int16_t right, int16_t bottom,
                      COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 0, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    if (ellipse)
        Ellipse(hdc, left, top, right, bottom);
    else
        Rectangle(hdc, left, top, right, bottom);
    if (oldPen)
        SelectObject(hdc, oldPen);
    if (oldBrush)
        SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

static void FillLevelCircle(HDC hdc, int16_t level, COLORREF color)
{
    const SHADELEVEL* shade = &ShadeLevels[level];
    int16_t top = BallSquareTop();
    FillShape(hdc, TRUE, (int16_t)(BALL_SQUARE_LEFT + shade->nearEdge), (int16_t)(top + shade->nearEdge),
              (int16_t)(BALL_SQUARE_LEFT + shade->farEdge), (int16_t)(top + shade->farEdge), color);
}

static void FillUsedArea(HDC hdc, COLORREF color)
{
    FillShape(hdc, FALSE, 0, 0, SPRITE_WIDTH, SpriteBlockHeight(), color);
}

void PaintBallCircle(int16_t level, COLORREF color)
{
    HGDIOBJ oldBitmap = SelectObject(BallSprite.imageDC, BallSprite.imageBitmap);
    if (!oldBitmap)
        return;
    FillLevelCircle(BallSprite.imageDC, level, color);
    SelectObject(BallSprite.imageDC, oldBitmap);
}

// The first logical palette, realized in the ball image and the window.
static void CreateBallPalette(HDC windowDC)
{
    if (!BallPalette.record)
        return;
    BallPalette.current = CreatePalette(BallPalette.record);
    if (!BallPalette.current)
        return;
    AnimatePalette(BallPalette.current, 0, BALL_LEVELS, BallPalette.entries);
    SelectPalette(BallSprite.imageDC, BallPalette.current, FALSE);
    RealizePalette(BallSprite.imageDC);
    SelectPalette(windowDC, BallPalette.current, FALSE);
    RealizePalette(windowDC);
}

static void PaintBallLevels(void)
{
    if (SaverColorClass == COLORCLASS_16) {
        int16_t k = NextRandom() % 15 + 1;
        PaintBallCircle(0, BallColorTable[k]);
        return;
    }
    for (int16_t level = 0; level < BALL_LEVELS; level++) {
        COLORREF color = SaverColorClass == COLORCLASS_256 ? PALETTEINDEX(level) : LevelColors[level];
        PaintBallCircle(level, color);
    }
}

// White everywhere but a black disc of exactly the level-0 circle.
static void PaintBallMask(void)
{
    HGDIOBJ oldBitmap = SelectObject(BallSprite.maskDC, BallSprite.maskBitmap);
    if (!oldBitmap)
        return;
    FillUsedArea(BallSprite.maskDC, RGB(255, 255, 255));
    FillLevelCircle(BallSprite.maskDC, 0, RGB(0, 0, 0));
    SelectObject(BallSprite.maskDC, oldBitmap);
}

void BuildBallSprite(HWND hwnd, HDC hdc)
{
    TakeDesktopSnapshot(hwnd, hdc);

    // The image bitmap stays selected through the pick and the painting; the
    // circle painter reselects it, which leaves it in place.
    HGDIOBJ oldBitmap = SelectObject(BallSprite.imageDC, BallSprite.imageBitmap);
    if (oldBitmap)
        FillUsedArea(BallSprite.imageDC, RGB(0, 0, 0));
    PickBallColor();
    if (SaverColorClass == COLORCLASS_256)
        CreateBallPalette(hdc);
    PaintBallLevels();
    if (oldBitmap)
        SelectObject(BallSprite.imageDC, oldBitmap);

    if (SaverSettings.EraseFlag)
        PaintBallMask();
}
