// The single-line edit: the byte limit, the width of a field that does not
// scroll, password marks, double-byte characters kept whole, caret keys and
// the notifications it sends.
#include "tests/support/dialog_fixture.h"

#include "platform/user/controls/edit.h"

namespace {

using namespace dialog_test;

std::string text_of(int16_t id) {
    char buf[64];
    GetDlgItemText(g_dialog, id, buf, sizeof buf);
    return buf;
}

WORD caret_of(int16_t id) { return HIWORD(SendDlgItemMessage(g_dialog, id, EM_GETSEL, 0, 0)); }

// あ and い in Shift_JIS.
constexpr char kA[] = "\x82\xa0";
constexpr char kI[] = "\x82\xa2";

class DialogEdit : public DialogTest {
protected:
    void check(std::function<void()> f) { then(std::move(f)); }
    void finish() {
        then([] { end_dialog(); });
    }
    uint64_t beeps() const { return backend_->beeps(); }
};

// The form with the further style on its edit 101.
RESDIALOG form_with_edit_style(DWORD extra) {
    static RESDLGITEM items[std::size(kFormItems)];
    std::copy(std::begin(kFormItems), std::end(kFormItems), items);
    items[1].style |= extra;
    RESDIALOG t = kForm;
    t.items = items;
    return t;
}

pelorin::user::controls::EditState& edit_state(int16_t id) {
    auto s = pelorin::user::controls::state<pelorin::user::controls::EditState>(
        item(id), pelorin::user::controls::edit_proc);
    return *s;
}

// The pixels a field has for text: its client area less a margin each side.
int room_of(int16_t id) {
    RECT rc;
    GetClientRect(item(id), &rc);
    return rc.right - 2;
}

// A field without ES_AUTOHSCROLL takes a character only when the text still
// fits with the caret after it; a refused one beeps and says EN_MAXTEXT.
TEST_F(DialogEdit, WithoutAutoScrollAFieldTakesWhatFitsAndNeverScrolls) {
    auto fill = std::make_shared<size_t>(0);
    type(std::string(40, 'a'));
    check([this, fill] {
        const auto& s = edit_state(101);
        const int a = pelorin::user::controls::shown_width(s, "a");
        *fill = static_cast<size_t>((room_of(101) - 1) / a);
        EXPECT_EQ(text_of(101), std::string(*fill, 'a'));
        EXPECT_EQ(s.scroll, 0);
        EXPECT_EQ(beeps(), 40 - *fill);
        EXPECT_EQ(codes_from(101).back(), EN_MAXTEXT);
    });
    // Where a half-width letter still fits, a double-byte one may not.
    keys("BackSpace");
    type("あa");
    check([fill] { EXPECT_EQ(text_of(101), std::string(*fill, 'a')); });
    // Typing over a selection measures what the text would become.
    keys("shift+Left shift+Left");
    type("あ");
    check([fill] { EXPECT_EQ(text_of(101), std::string(*fill - 2, 'a') + kA); });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogEdit, WithAutoScrollTheFieldFollowsTheCaret) {
    type(std::string(40, 'a'));
    check([this] {
        EXPECT_EQ(text_of(101), std::string(40, 'a'));
        EXPECT_GT(edit_state(101).scroll, 0);
        EXPECT_EQ(beeps(), 0u);
    });
    finish();
    run(form_with_edit_style(ES_AUTOHSCROLL), RecordingDialog);
}

TEST_F(DialogEdit, TheLimitStillHoldsInAFieldThatDoesNotScroll) {
    then([] { SendDlgItemMessage(g_dialog, 101, EM_LIMITTEXT, 5, 0); });
    type("abcdefg");
    check([this] {
        EXPECT_EQ(text_of(101), "abcde");
        EXPECT_EQ(beeps(), 2u);
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogEdit, TheLimitRefusesTheByteThatWouldPassIt) {
    then([] { SendDlgItemMessage(g_dialog, 101, EM_LIMITTEXT, 20, 0); });
    type("abcdefghijklmnopqrstuvwxy");
    check([] {
        EXPECT_EQ(text_of(101), "abcdefghijklmnopqrst");
        EXPECT_FALSE(codes_from(101).empty());
        EXPECT_EQ(codes_from(101).back(), EN_MAXTEXT);
    });
    // With 19 bytes, a double-byte character does not fit either: it is not split.
    keys("BackSpace");
    type("あ");
    check([] { EXPECT_EQ(text_of(101), "abcdefghijklmnopqrs"); });
    keys("BackSpace");
    type("あ");
    check([] { EXPECT_EQ(text_of(101), std::string("abcdefghijklmnopqr") + kA); });
    finish();
    run(form_with_edit_style(ES_AUTOHSCROLL), RecordingDialog);
}

TEST_F(DialogEdit, TheDefaultLimitIsThirtyThousandBytes) {
    check([] {
        std::string big(30000, 'x');
        SetDlgItemText(g_dialog, 101, big.c_str());
        SendDlgItemMessage(g_dialog, 101, EM_SETSEL, 0, MAKELPARAM(30000, 30000));
    });
    type("y");
    check([] { EXPECT_EQ(SendDlgItemMessage(g_dialog, 101, WM_GETTEXTLENGTH, 0, 0), 30000); });
    finish();
    run(form_with_edit_style(ES_AUTOHSCROLL), RecordingDialog);
}

TEST_F(DialogEdit, DoubleByteCharactersMoveAndGoAsOne) {
    type("aあb");
    check([] {
        EXPECT_EQ(text_of(101), std::string("a") + kA + "b");
        EXPECT_EQ(caret_of(101), 4);
    });
    const std::pair<const char*, WORD> moves[] = {{"Left", 3}, {"Left", 1},  {"Right", 3},
                                                  {"Home", 0}, {"Right", 1}, {"End", 4}};
    for (const auto& [key, at] : moves) {
        keys(key);
        check([key = key, at = at] { EXPECT_EQ(caret_of(101), at) << key; });
    }
    // BackSpace before b takes both bytes of あ; Delete at the start takes a.
    keys("Left BackSpace");
    check([] { EXPECT_EQ(text_of(101), "ab"); });
    keys("Home Delete");
    check([] { EXPECT_EQ(text_of(101), "b"); });
    type("いい");
    keys("Left Delete");
    check([] { EXPECT_EQ(text_of(101), std::string(kI) + "b"); });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogEdit, APasswordFieldShowsOneMarkPerByteAndKeepsTheText) {
    static const RESDLGITEM items[] = {
        {107, "EDIT", TEST_CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12, ""},
        {IDOK, "BUTTON", TEST_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 20, 40, 14, "OK"},
    };
    RESDIALOG t = kForm;
    t.items = items;
    t.itemCount = 2;
    type("pwあ");
    check([] {
        EXPECT_EQ(text_of(107), std::string("pw") + kA);
        auto s = pelorin::user::controls::state<pelorin::user::controls::EditState>(
            item(107), pelorin::user::controls::edit_proc);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->shown(), "****");
    });
    finish();
    run(t, RecordingDialog);
}

TEST_F(DialogEdit, NotificationsForFocusChangesAndEveryChangeOfText) {
    type("ab");
    keys("Tab");
    check([] {
        std::vector<WORD> codes = codes_from(101);
        std::erase(codes, EN_UPDATE);
        EXPECT_EQ(codes, (std::vector<WORD>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
        g_commands.clear();
        // Setting the text from the program notifies too.
        SetDlgItemText(g_dialog, 101, "xyz");
        EXPECT_EQ(codes_from(101).back(), EN_CHANGE);
        EXPECT_EQ(text_of(101), "xyz");
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogEdit, TabbingInSelectsTheTextAndTypingReplacesIt) {
    type("old");
    keys("shift+Tab Tab");
    check([] { EXPECT_EQ(SendDlgItemMessage(g_dialog, 101, EM_GETSEL, 0, 0), MAKELONG(0, 3)); });
    type("n");
    check([] { EXPECT_EQ(text_of(101), "n"); });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogEdit, GetTextCutsWholeCharactersOnly) {
    type("aあ");
    check([] {
        char buf[3];
        EXPECT_EQ(GetDlgItemText(g_dialog, 101, buf, sizeof buf), 1);
        EXPECT_STREQ(buf, "a");
    });
    finish();
    run(kForm, RecordingDialog);
}

} // namespace
