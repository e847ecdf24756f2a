// An in-process saver window on the headless display, driven tick by tick,
// with helpers that read pixels through GDI.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/handles.h"
#include "res/scr.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/saver_window.h"
#include "win16.h"

namespace saver_test {

struct SaverSetup {
    pelorin::Format format = pelorin::Format::Direct;
    UINT eraseFlag = 0;
    UINT boundFlag = BOUNCE_FALLING;
    UINT paletteMode = 0;
    pelorin::Size screen{640, 480}; // device pixels
    int scale = 1;
};

// Live objects of one kind in the handle table.
inline int LiveObjects(pelorin::ObjectKind kind) {
    int n = 0;
    for (uint32_t h = 1; h < 65536; h++) n += pelorin::handles().kind(static_cast<uint16_t>(h)) == kind;
    return n;
}

class SaverWindowFixture : public pelorin::testing::HeadlessPlatform {
protected:
    // Writes the settings, creates the saver window (which builds the
    // animation) and lets it erase its background.
    HWND open_saver(const SaverSetup& s) {
        setup_ = s;
        start(s.format, s.screen, "# nothing\n", s.scale);
        std::ofstream(windir_file("control.ini"), std::ios::binary)
            << "[ScreenSaver.Pelorin]\r\nEraseFlag=" << s.eraseFlag << "\r\nBoundFlag=" << s.boundFlag
            << "\r\nPaletteMode=" << s.paletteMode << "\r\n";
        hwnd_ = pelorin::testing::open_saver_window(SCREENSAVERPROC, "SaverUnderTest");
        UpdateWindow(hwnd_);
        return hwnd_;
    }

    // The screen in the program's pixels.
    int width() const { return setup_.screen.width / setup_.scale; }
    int height() const { return setup_.screen.height / setup_.scale; }

    std::vector<COLORREF> read_window() {
        std::vector<COLORREF> px(static_cast<size_t>(width()) * height());
        HDC hdc = GetDC(hwnd_);
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++)
                px[static_cast<size_t>(y) * width() + x] = GetPixel(hdc, (int16_t)x, (int16_t)y);
        ReleaseDC(hwnd_, hdc);
        return px;
    }

    // A bitmap's pixels, read with it selected into dc for the moment.
    static std::vector<COLORREF> read_bitmap(HDC dc, HBITMAP bitmap, int w, int h) {
        std::vector<COLORREF> px(static_cast<size_t>(w) * h, 0xFFFFFFFF);
        HGDIOBJ old = SelectObject(dc, bitmap);
        if (!old) return px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px[static_cast<size_t>(y) * w + x] = GetPixel(dc, (int16_t)x, (int16_t)y);
        SelectObject(dc, old);
        return px;
    }

    // The level-0 disc as the platform draws it on its own: 64 x 64, true
    // inside the ellipse.
    static std::vector<bool> reference_disc() {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bm = CreateCompatibleBitmap(screen, BALL_SIZE, BALL_SIZE);
        HGDIOBJ oldBitmap = SelectObject(dc, bm);
        RECT all{0, 0, BALL_SIZE, BALL_SIZE};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Ellipse(dc, 0, 0, BALL_SIZE, BALL_SIZE);
        std::vector<bool> disc(BALL_SIZE * BALL_SIZE);
        for (int y = 0; y < BALL_SIZE; y++)
            for (int x = 0; x < BALL_SIZE; x++)
                disc[y * BALL_SIZE + x] = GetPixel(dc, (int16_t)x, (int16_t)y) == RGB(0, 0, 0);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldBitmap);
        DeleteObject(bm);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        return disc;
    }

    std::vector<COLORREF> read_image() {
        return read_bitmap(BallSprite.imageDC, BallSprite.imageBitmap, SPRITE_WIDTH, SPRITE_HEIGHT);
    }
    std::vector<COLORREF> read_mask() {
        return read_bitmap(BallSprite.maskDC, BallSprite.maskBitmap, SPRITE_WIDTH, SPRITE_HEIGHT);
    }

    SaverSetup setup_;
    HWND hwnd_ = 0;
};

} // namespace saver_test
