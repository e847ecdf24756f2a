// What a user sees of the saver's dialogs in a headless run: screenshots,
// the boxes of windows on them, and where a control of a template lies, so
// that scripts can click at controls as a person aims at them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/backend/headless/png.h"

namespace dialog_screen {

using pelorin::testing::ProgramRun;

// Texts of control.ini, in Shift_JIS.
inline const std::string kSettings = "ScreenSaver.Pelorin";
inline const std::string kPasswordSection = "\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[";
inline const std::string kPasswordKey = "\x83p\x83X\x83\x8f\x81[\x83h";

// Stored forms worked out by hand from the encoding steps (see the unit tests).
inline const std::string kStoredAbc = "\xd7\x42\xd7";
inline const std::string kStoredSecret = "\xc5\x45\x43\x52\x45\xc7";
// abcdefghijklmnopqrs: the 19 marks that the password fields hold.
inline const std::string kStored19 =
    "\xd7\x42\x43\x44\x45\x46\x47\x5c\x49\x4a\x4b\x4c\x4d\x50\x4f\x50\x51\x52\xd7";

inline std::string PasswordLine(const std::string& stored) { return kPasswordKey + "=" + stored; }

// A control.ini with the saver's section and, when given, a stored password.
inline std::string Ini(const std::vector<std::string>& settings, const std::string* stored = nullptr) {
    std::string s = pelorin::testing::control_ini(kSettings, settings);
    if (stored) s += "\r\n" + pelorin::testing::control_ini(kPasswordSection, {PasswordLine(*stored)});
    return s;
}

// A 1 x 1 PNG in the desktop's own teal: the screen becomes one plain colour,
// so that every window stands out from it.
inline void UsePlainDesktop(ProgramRun& p) {
    static const unsigned char kTeal[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x60, 0x68, 0x68, 0x00, 0x00, 0x01, 0x84, 0x01, 0x01, 0x56, 0x8f, 0x20,
        0x23, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    p.write_file("desktop.png", std::string((const char*)kTeal, sizeof kTeal));
    p.set_env("PELORIN_DESKTOP", p.path("desktop.png"));
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kTeal{0, 128, 128};
inline constexpr Rgb kWhite{255, 255, 255};

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        size_t i = 3 * ((size_t)y * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool ok() const { return width > 0; }
};

inline Shot Load(const std::string& path) {
    Shot s;
    EXPECT_TRUE(pelorin::backend::read_png_rgb(path, s.width, s.height, s.rgb)) << path;
    return s;
}

// Keeps a shot for people to look at.
inline void Keep(const std::string& from, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream(pelorin::testing::shots_dir() + "/" + name, std::ios::binary) << in.rdbuf();
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return width() <= 0 || height() <= 0; }
    bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

template <class Map>
int MostCommon(const Map& counts) {
    int best = -1, n = 0;
    for (auto [value, count] : counts)
        if (count > n) {
            best = value;
            n = count;
        }
    return best;
}

// The box of a window: the pixels that `marked` picks, found as the long
// horizontal runs that most rows share, so that a ball of at most 64 pixels
// moving nearby does not widen it.
template <class Marked>
Box FindWindow(const Shot& s, Marked marked, int minWidth = 100) {
    std::map<int, int> lefts, rights;
    std::vector<std::pair<int, int>> runs(s.height, {-1, -1});
    for (int y = 0; y < s.height; y++) {
        int bestStart = -1, bestLen = 0;
        for (int x = 0; x < s.width;) {
            if (!marked(x, y)) {
                x++;
                continue;
            }
            int start = x;
            while (x < s.width && marked(x, y)) x++;
            if (x - start > bestLen) {
                bestLen = x - start;
                bestStart = start;
            }
        }
        if (bestLen >= minWidth) {
            runs[y] = {bestStart, bestStart + bestLen};
            lefts[bestStart]++;
            rights[bestStart + bestLen]++;
        }
    }
    Box b;
    b.left = MostCommon(lefts);
    b.right = MostCommon(rights);
    if (b.left < 0) return {};
    int top = -1, bottom = -1;
    for (int y = 0; y < s.height; y++)
        if (runs[y].first <= b.left + 64 && runs[y].second >= b.right - 64 && runs[y].first >= 0) {
            if (top < 0) top = y;
            bottom = y + 1;
        }
    b.top = top;
    b.bottom = bottom;
    return b;
}

// The window over a plain background colour.
inline Box FindWindowOver(const Shot& s, Rgb background) {
    return FindWindow(s, [&](int x, int y) { return !(s.at(x, y) == background); });
}

// A window that `after` shows and `before` did not.
inline Box FindNewWindow(const Shot& before, const Shot& after) {
    return FindWindow(after, [&](int x, int y) { return !(after.at(x, y) == before.at(x, y)); });
}

// The client area of a dialog: the white inside its frame and caption.
inline Box ClientOf(const Shot& s, const Box& window) {
    Box c;
    int midY = window.top + window.height() / 2;
    c.left = window.left;
    while (c.left < window.right && !(s.at(c.left, midY) == kWhite)) c.left++;
    c.top = window.top;
    while (c.top < window.bottom && !(s.at(c.left, c.top) == kWhite)) c.top++;
    c.right = window.right;
    while (c.right > c.left && !(s.at(c.right - 1, midY) == kWhite)) c.right--;
    c.bottom = window.bottom;
    while (c.bottom > c.top && !(s.at(c.left, c.bottom - 1) == kWhite)) c.bottom--;
    return c;
}

// Dialog units, read back from a client area of a known template size.
struct Units {
    int x = 0, y = 0;
    int dx(int v) const { return v * x / 4; }
    int dy(int v) const { return v * y / 8; }
};

inline Units UnitsOf(const Box& client, int templateWidth, int templateHeight) {
    Units u;
    for (int x = 1; x < 64 && !u.x; x++)
        if (templateWidth * x / 4 == client.width()) u.x = x;
    for (int y = 1; y < 64 && !u.y; y++)
        if (templateHeight * y / 8 == client.height()) u.y = y;
    return u;
}

struct Point {
    int x, y;
};

// The screen point at the middle of a control given in dialog units.
inline Point ControlCentre(const Box& client, const Units& u, int x, int y, int cx, int cy) {
    return {client.left + u.dx(x) + u.dx(cx) / 2, client.top + u.dy(y) + u.dy(cy) / 2};
}

inline std::string Click(Point p) {
    return "click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

} // namespace dialog_screen
