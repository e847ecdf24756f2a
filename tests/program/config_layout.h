// Where the configuration dialog's controls are on the 640 x 480 screen,
// found once from a screenshot of the dialog over a plain desktop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialog_screen.h"

namespace config_layout {

using namespace dialog_screen;

struct Layout {
    Box window, client;
    Units units;
    bool ok = false;
    Point at(int x, int y, int cx, int cy) const { return ControlCentre(client, units, x, y, cx, cy); }
    // The controls of template 2003, by their rectangles in dialog units.
    Point ok_button() const { return at(145, 140, 40, 14); }
    Point cancel() const { return at(100, 140, 40, 14); }
    Point help() const { return at(50, 140, 40, 14); }
    Point set_password() const { return at(85, 115, 93, 15); }
    Point protect() const { return at(15, 100, 151, 10); }
    Point erase() const { return at(15, 60, 165, 10); }
    Point fixed_color() const { return at(15, 74, 165, 10); }
    Point falling() const { return at(15, 40, 70, 11); }
    Point billiard() const { return at(105, 40, 70, 11); }
};

inline Layout Measure() {
    Layout l;
    ProgramRun p;
    UsePlainDesktop(p);
    p.set_script("wait 100\nshot " + p.path("dialog.png") + "\nkey Escape\n");
    auto r = p.run({"/c"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    Shot s = Load(p.path("dialog.png"));
    if (!s.ok()) return l;
    l.window = FindWindowOver(s, kTeal);
    l.client = ClientOf(s, l.window);
    l.units = UnitsOf(l.client, 191, 196);
    l.ok = !l.window.empty() && l.units.x > 0 && l.units.y > 0;
    EXPECT_TRUE(l.ok) << l.window << " " << l.client;
    return l;
}

inline const Layout& ConfigLayout() {
    static const Layout layout = Measure();
    return layout;
}

} // namespace config_layout
