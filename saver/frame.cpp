// Frame composition: the desktop snapshot, the background, the palette
// renewal and the block drawn around the ball on every tick.
#include "win16.h"
#include "saver/saver.h"
#include "settings/settings.h"

#define BLOCK_LEFT_MARGIN 64

// Where the last block drawn in this window showed the ball's square.
typedef struct tagSHOWNBALL {
    BOOL shown;
    int16_t x, y;
} SHOWNBALL;

static SHOWNBALL ShownBall;

void ForgetShownBall(void)
{
    ShownBall.shown = FALSE;
}

void TakeDesktopSnapshot(HWND hwnd, HDC hdc)
{
    HGDIOBJ oldBitmap = SelectObject(DesktopSnapshot.dc, DesktopSnapshot.bitmap);
    if (!oldBitmap)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    BitBlt(DesktopSnapshot.dc, 0, 0, client.right, client.bottom, hdc, 0, 0, SRCCOPY);
    SelectObject(DesktopSnapshot.dc, oldBitmap);
}

static void FillBlack(HWND hwnd, HDC hdc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

// Without a snapshot the kept desktop falls back to black.
void EraseSaverBackground(HWND hwnd, HDC hdc)
{
    HDC windowDC = GetDC(hwnd);
    if (!SaverSettings.EraseFlag) {
        FillBlack(hwnd, hdc);
    } else {
        HGDIOBJ oldBitmap = SelectObject(DesktopSnapshot.dc, DesktopSnapshot.bitmap);
        if (oldBitmap) {
            RECT client;
            GetClientRect(hwnd, &client);
            BitBlt(windowDC, 0, 0, client.right, client.bottom, DesktopSnapshot.dc, 0, 0, SRCCOPY);
            SelectObject(DesktopSnapshot.dc, oldBitmap);
        } else {
            FillBlack(hwnd, windowDC);
        }
    }
    ReleaseDC(hwnd, windowDC);
}

// The old palette is deleted only once the new one has replaced it in the
// ball image context, so no selected palette is ever deleted; a palette that
// cannot be made leaves the old one in place.
void RefreshBallPalette(HWND hwnd)
{
    if (!BallPalette.record)
        return;
    HDC windowDC = GetDC(hwnd);
    HPALETTE previous = BallPalette.current;
    HPALETTE fresh = CreatePalette(BallPalette.record);
    if (fresh) {
        BallPalette.current = fresh;
        AnimatePalette(fresh, 0, BALL_LEVELS, BallPalette.entries);
        SelectPalette(BallSprite.imageDC, fresh, FALSE);
        if (previous)
            DeleteObject(previous);
        RealizePalette(BallSprite.imageDC);
        SelectPalette(windowDC, fresh, FALSE);
        RealizePalette(windowDC);
    }
    ReleaseDC(hwnd, windowDC);
}

// Desktop kept: the block is composed in the scratch, then copied once.
static void ComposeOverDesktop(HDC windowDC, int16_t x, int16_t y, int16_t height)
{
    BitBlt(BallSprite.scratchDC, 0, 0, SPRITE_WIDTH, height, DesktopSnapshot.dc, x, y, SRCCOPY);
    StretchBlt(BallSprite.scratchDC, 0, 0, SPRITE_WIDTH, height, BallSprite.maskDC, 0, 0, SPRITE_WIDTH,
               height, SRCAND);
    StretchBlt(BallSprite.scratchDC, 0, 0, SPRITE_WIDTH, height, BallSprite.imageDC, 0, 0, SPRITE_WIDTH,
               height, SRCPAINT);
    BitBlt(windowDC, x, y, SPRITE_WIDTH, height, BallSprite.scratchDC, 0, 0, SRCCOPY);
}

// Whether every surface this tick's block needs could be selected (and, for
// 256 colours, a palette exists).
static BOOL FrameCanBeDrawn(HGDIOBJ oldImage, HGDIOBJ oldMask, HGDIOBJ oldScratch, HGDIOBJ oldSnapshot)
{
    if (!oldImage)
        return FALSE;
    if (SaverColorClass == COLORCLASS_256 && !BallPalette.current)
        return FALSE;
    if (SaverSettings.EraseFlag && (!oldMask || !oldScratch || !oldSnapshot))
        return FALSE;
    return TRUE;
}

// One rectangle of the window painted with the background: black, or the
// snapshot (selected by the caller) when the desktop is kept.
static void PaintBackground(HDC windowDC, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    if (SaverSettings.EraseFlag) {
        BitBlt(windowDC, (int16_t)left, (int16_t)top, (int16_t)(right - left), (int16_t)(bottom - top),
               DesktopSnapshot.dc, (int16_t)left, (int16_t)top, SRCCOPY);
    } else {
        RECT r = {(int16_t)left, (int16_t)top, (int16_t)right, (int16_t)bottom};
        FillRect(windowDC, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    }
}

static int Larger(int a, int b)
{
    return a > b ? a : b;
}

static int Smaller(int a, int b)
{
    return a < b ? a : b;
}

// The block's margins erase the previous ball only when the step fits in
// them. What a longer step leaves of the previous square outside the new
// block (the bands above and below it, then the parts beside it) gets the
// background again; within the margins all four parts are empty.
static void WipeBallLeftBehind(HDC windowDC, int blockX, int blockY, int blockHeight)
{
    if (!ShownBall.shown)
        return;
    int left = ShownBall.x, top = ShownBall.y;
    int right = left + BALL_SIZE, bottom = top + BALL_SIZE;
    int blockRight = blockX + SPRITE_WIDTH, blockBottom = blockY + blockHeight;
    int middleTop = Larger(top, blockY), middleBottom = Smaller(bottom, blockBottom);
    PaintBackground(windowDC, left, top, right, Smaller(bottom, blockY));
    PaintBackground(windowDC, left, Larger(top, blockBottom), right, bottom);
    PaintBackground(windowDC, left, middleTop, Smaller(right, blockX), middleBottom);
    PaintBackground(windowDC, Larger(left, blockRight), middleTop, right, middleBottom);
}

static void SelectBack(HDC hdc, HGDIOBJ old)
{
    if (old)
        SelectObject(hdc, old);
}

void DrawBallFrame(HWND hwnd)
{
    HDC windowDC = GetDC(hwnd);
    HGDIOBJ oldImage = SelectObject(BallSprite.imageDC, BallSprite.imageBitmap);
    HGDIOBJ oldMask = SelectObject(BallSprite.maskDC, BallSprite.maskBitmap);
    HGDIOBJ oldScratch = SelectObject(BallSprite.scratchDC, BallSprite.scratchBitmap);
    HGDIOBJ oldSnapshot = SelectObject(DesktopSnapshot.dc, DesktopSnapshot.bitmap);

    if (FrameCanBeDrawn(oldImage, oldMask, oldScratch, oldSnapshot)) {
        if (SaverColorClass == COLORCLASS_256) {
            SelectPalette(windowDC, BallPalette.current, FALSE);
            RealizePalette(windowDC);
        }
        int16_t x = (int16_t)(BallMotion.x - BLOCK_LEFT_MARGIN);
        int16_t y = (int16_t)(BallMotion.y - BallSquareTop());
        int16_t height = SpriteBlockHeight();
        if (SaverSettings.EraseFlag)
            ComposeOverDesktop(windowDC, x, y, height);
        else
            BitBlt(windowDC, x, y, SPRITE_WIDTH, height, BallSprite.imageDC, 0, 0, SRCCOPY);
        WipeBallLeftBehind(windowDC, x, y, height);
        ShownBall.shown = TRUE;
        ShownBall.x = BallMotion.x;
        ShownBall.y = BallMotion.y;
    }

    SelectBack(DesktopSnapshot.dc, oldSnapshot);
    SelectBack(BallSprite.scratchDC, oldScratch);
    SelectBack(BallSprite.maskDC, oldMask);
    SelectBack(BallSprite.imageDC, oldImage);
    ReleaseDC(hwnd, windowDC);
}
