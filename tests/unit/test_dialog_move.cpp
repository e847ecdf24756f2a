// Moving a dialog by its caption and by the keyboard move: an outline
// follows and the window goes there at the end, part of its caption stays
// on the screen, Escape leaves it where it was.
#include "tests/support/dialog_fixture.h"

#include <functional>

#include "platform/user/window.h"

namespace {

using namespace dialog_test;
using pelorin::Point;

RECT rect_of(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// A point on the caption, right of the system-menu box.
Point caption_point() {
    RECT r = rect_of(g_dialog);
    return {r.left + 60, r.top + 10};
}

class DialogMove : public DialogTest {
protected:
    void raw(RawEvent::Kind kind, Point p) {
        backend_->warp_cursor(p);
        RawEvent e;
        e.kind = kind;
        e.pos = p;
        backend_->events.push_back(e);
    }
    // Presses on the caption, moves the mouse through the points (offsets
    // from the press), one step each, and releases at the last.
    void drag(std::vector<Point> by, const char* key_before_release = nullptr,
              const std::function<void()>& before_release = nullptr) {
        auto from = std::make_shared<Point>();
        then([this, from] {
            *from = caption_point();
            raw(RawEvent::Kind::Motion, *from);
            raw(RawEvent::Kind::ButtonDown, *from);
        });
        for (Point d : by)
            then([this, from, d] { raw(RawEvent::Kind::Motion, {from->x + d.x, from->y + d.y}); });
        if (key_before_release) keys(key_before_release);
        if (before_release) then(before_release);
        then([this, from, last = by.back()] {
            raw(RawEvent::Kind::ButtonUp, {from->x + last.x, from->y + last.y});
        });
    }
    std::shared_ptr<RECT> remember() {
        auto r = std::make_shared<RECT>();
        then([r] { *r = rect_of(g_dialog); });
        return r;
    }
};

TEST_F(DialogMove, TheCaptionDragsAnOutlineAndTheWindowGoesThereOnRelease) {
    auto start = remember();
    drag({{-5, 3}, {-20, 40}, {30, 25}}, nullptr, [start] {
        RECT r = rect_of(g_dialog);
        EXPECT_EQ(r.left, start->left) << "the window stays while the outline moves";
        EXPECT_EQ(r.top, start->top);
    });
    then([start] {
        RECT r = rect_of(g_dialog);
        EXPECT_EQ(r.left, start->left + 30);
        EXPECT_EQ(r.top, start->top + 25);
        EXPECT_EQ(r.right - r.left, start->right - start->left);
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(DialogMove, ThePointHeldStaysOnTheScreen) {
    auto start = remember();
    for (Point far : {Point{-2000, -2000}, Point{3000, 3000}}) {
        drag({far});
        then([start] {
            // The press was 60, 10 into the window: that point of the caption is on the screen.
            RECT r = rect_of(g_dialog);
            EXPECT_GE(r.left + 60, 0);
            EXPECT_LE(r.left + 60, GetSystemMetrics(SM_CXSCREEN) - 1);
            EXPECT_GE(r.top + 10, 0);
            EXPECT_LE(r.top + 10, GetSystemMetrics(SM_CYSCREEN) - 1);
        });
    }
    then([] { end_dialog(); });
    run(kForm, RecordingDialog);
}

TEST_F(DialogMove, TheKeyboardMoveGoesOnReturn) {
    auto start = remember();
    keys("alt+space m Right Right Down");
    then([start] { EXPECT_EQ(rect_of(g_dialog).left, start->left) << "only the outline moved"; });
    keys("Return");
    then([start] {
        RECT r = rect_of(g_dialog);
        EXPECT_EQ(r.left, start->left + 16);
        EXPECT_EQ(r.top, start->top + 8);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(DialogMove, EscapePutsItBack) {
    auto start = remember();
    drag({{40, 40}}, "Escape");
    then([start] { EXPECT_EQ(rect_of(g_dialog).left, start->left); });
    keys("alt+space m Right Right Escape");
    then([start] {
        RECT r = rect_of(g_dialog);
        EXPECT_EQ(r.left, start->left);
        EXPECT_EQ(r.top, start->top);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

// After Move the mouse moves the window too, and a click ends the move.
TEST_F(DialogMove, TheKeyboardMoveFollowsTheMouseUntilAClick) {
    auto start = remember();
    keys("alt+space m");
    then([this] { raw(RawEvent::Kind::Motion, {300, 300}); });
    then([this] { raw(RawEvent::Kind::Motion, {310, 290}); });
    then([this] {
        raw(RawEvent::Kind::ButtonDown, {310, 290});
        raw(RawEvent::Kind::ButtonUp, {310, 290});
    });
    keys("Left");
    then([start] {
        RECT r = rect_of(g_dialog);
        EXPECT_EQ(r.left, start->left + 10) << "the Left after the click is no longer a move";
        EXPECT_EQ(r.top, start->top - 10);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

} // namespace
