// The dialog keyboard: tab order, the default button and Return, Escape,
// arrows in a radio group, mnemonics and WM_NEXTDLGCTL.
#include "tests/support/dialog_fixture.h"

#include "platform/user/controls/controls.h"

namespace {

using namespace dialog_test;
using pelorin::user::controls::button_kind;
using pelorin::user::controls::ButtonKind;

class DialogKeys : public DialogTest {
protected:
    void expect_focus(int16_t id, const char* after) {
        then([id, after] { EXPECT_EQ(focus_id(), id) << "after " << after; });
    }
    void finish() {
        then([] { end_dialog(); });
    }
};

TEST_F(DialogKeys, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
    // The first tab stop has the focus when WM_INITDIALOG answers nonzero.
    expect_focus(101, "start");
    const std::pair<const char*, int16_t> route[] = {
        {"Tab", 102}, {"Tab", 103}, {"Tab", IDOK},      {"Tab", IDCANCEL},
        {"Tab", 106}, {"Tab", 101}, {"shift+Tab", 106}, {"shift+Tab", IDCANCEL},
    };
    for (const auto& [key, id] : route) {
        keys(key);
        expect_focus(id, key);
    }
    // Disabled controls are passed over.
    then([] { EnableWindow(item(106), FALSE); });
    keys("Tab");
    expect_focus(101, "Tab past a disabled button");
    finish();
    EXPECT_EQ(run(kForm, RecordingDialog), 0);
}

TEST_F(DialogKeys, ReturnPressesTheDefaultButtonAndAFocusedPushButtonIsTheDefault) {
    keys("Return");
    then([] {
        EXPECT_EQ(g_commands.back(), (Command{IDOK, BN_CLICKED}));
        EXPECT_EQ(button_kind(item(IDOK)), ButtonKind::DefPush);
    });
    // Focus on Cancel: Cancel is drawn as the default and Return presses it.
    keys("Tab Tab Tab Tab");
    expect_focus(IDCANCEL, "four tabs");
    then([] {
        EXPECT_EQ(button_kind(item(IDCANCEL)), ButtonKind::DefPush);
        EXPECT_EQ(button_kind(item(IDOK)), ButtonKind::Push);
    });
    keys("Return");
    then([] { EXPECT_EQ(g_commands.back().id, IDCANCEL); });
    // Back in the edit, the dialog's default id holds again.
    then([] { SetFocus(item(101)); });
    then([] {
        EXPECT_EQ(button_kind(item(IDOK)), ButtonKind::DefPush);
        EXPECT_EQ(button_kind(item(IDCANCEL)), ButtonKind::Push);
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, SetDefIdMovesTheDefaultAndADisabledDefaultIsNotPressed) {
    then([] {
        EXPECT_EQ(SendMessage(g_dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        SendMessage(g_dialog, DM_SETDEFID, 106, 0);
        EXPECT_EQ(SendMessage(g_dialog, DM_GETDEFID, 0, 0), MAKELONG(106, DC_HASDEFID));
        EXPECT_EQ(button_kind(item(106)), ButtonKind::DefPush);
        EXPECT_EQ(button_kind(item(IDOK)), ButtonKind::Push);
    });
    keys("Return");
    then([] {
        EXPECT_EQ(codes_from(106), (std::vector<WORD>{BN_CLICKED}));
        EXPECT_TRUE(codes_from(IDOK).empty());
        EnableWindow(item(106), FALSE);
        g_commands.clear();
    });
    keys("Return");
    then([] {
        EXPECT_TRUE(codes_from(106).empty());
        EXPECT_TRUE(codes_from(IDOK).empty());
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, EscapeBecomesCancelFromAnyControl) {
    keys("Escape Tab Escape");
    then([] { EXPECT_EQ(codes_from(IDCANCEL), (std::vector<WORD>{BN_CLICKED, BN_CLICKED})); });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, ArrowsMoveWithinTheRadioGroupAndCheckWhatTheyReach) {
    keys("Tab Tab");
    expect_focus(103, "two tabs");
    const std::pair<const char*, int16_t> moves[] = {
        {"Down", 104}, {"Right", 105}, {"Down", 103}, {"Up", 105}};
    for (const auto& [key, id] : moves) {
        keys(key);
        then([key = key, id = id] {
            EXPECT_EQ(focus_id(), id) << key;
            for (int16_t r : {103, 104, 105})
                EXPECT_EQ(IsDlgButtonChecked(g_dialog, r), r == id ? 1u : 0u) << key << " radio " << r;
            EXPECT_EQ(g_commands.back(), (Command{id, BN_CLICKED})) << key;
        });
    }
    // The group does not reach past its end: Down from the last wraps, never to OK.
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, ClickingAnAutoRadioButtonClearsTheOthersOfItsGroup) {
    then([] { CheckRadioButton(g_dialog, 103, 105, 103); });
    click_item(105);
    then([] {
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 103), 0u);
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 105), 1u);
        EXPECT_EQ(focus_id(), 105);
        EXPECT_EQ(g_commands.back(), (Command{105, BN_CLICKED}));
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, MnemonicsLeadFromLabelsToFieldsAndPressButtons) {
    keys("Tab Tab Tab");
    expect_focus(IDOK, "three tabs");
    // Alt+N: the label's field, the next tab stop after it.
    keys("alt+n");
    expect_focus(101, "alt+n");
    // Alt+K: the check box takes the focus and is clicked.
    keys("alt+k");
    then([] {
        EXPECT_EQ(focus_id(), 102);
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 1u);
        EXPECT_EQ(g_commands.back(), (Command{102, BN_CLICKED}));
    });
    // The letter alone works where the focus takes no characters...
    keys("k");
    then([] { EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 0u); });
    // ...and a push button is pressed without taking the focus.
    keys("alt+h");
    then([] {
        EXPECT_EQ(g_commands.back(), (Command{106, BN_CLICKED}));
        EXPECT_EQ(focus_id(), 102);
    });
    // In the edit the letter is text, not a mnemonic.
    keys("alt+n k");
    then([] {
        char buf[8];
        GetDlgItemText(g_dialog, 101, buf, sizeof buf);
        EXPECT_STREQ(buf, "k");
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 0u);
    });
    // A disabled label leads nowhere.
    then([] {
        EnableWindow(item(100), FALSE);
        SetFocus(item(IDOK));
    });
    keys("alt+n");
    expect_focus(IDOK, "alt+n with the label disabled");
    finish();
    run(kForm, RecordingDialog);
}

// A keyboard in kana mode: each letter key types a katakana (on the JIS
// layout ﾅ is the U key, ｷ the G key, ﾉ the K key, ﾍ the ^ key).
pelorin::backend::KeyInfo kana_key(uint16_t vk, char kana, bool alt) {
    pelorin::backend::KeyInfo k;
    k.vk = vk;
    k.alt = alt;
    k.text[0] = kana;
    return k;
}

TEST_F(DialogKeys, KanaMnemonicsActAsTheLatinOnesWithAndWithoutAlt) {
    keys("Tab Tab Tab");
    expect_focus(IDOK, "three tabs");
    key(kana_key('U', '\xc5', true)); // Alt+ﾅ: the label's field
    expect_focus(101, "alt+ﾅ");
    key(kana_key('G', '\xb7', true)); // Alt+ｷ: the check box
    then([] {
        EXPECT_EQ(focus_id(), 102);
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 1u);
    });
    key(kana_key('G', '\xb7', false)); // ｷ alone, where the focus takes no characters
    then([] { EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 0u); });
    // The K key types ﾉ in kana mode: it is not the K of Keep.
    key(kana_key('K', '\xc9', true));
    then([] { EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 0u); });
    key(kana_key(0xDE, '\xcd', true)); // Alt+ﾍ presses Help
    then([] {
        EXPECT_EQ(g_commands.back(), (Command{106, BN_CLICKED}));
        EXPECT_EQ(focus_id(), 102);
    });
    // In the edit the katakana is text.
    key(kana_key('U', '\xc5', true));
    key(kana_key('G', '\xb7', false));
    then([] {
        char buf[8];
        GetDlgItemText(g_dialog, 101, buf, sizeof buf);
        EXPECT_STREQ(buf, "\xb7");
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 0u);
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, NextDlgCtlTakesAControlOrMovesByTabStops) {
    then([] { SendMessage(g_dialog, WM_NEXTDLGCTL, item(IDCANCEL), 1); });
    expect_focus(IDCANCEL, "a named control");
    then([] { SendMessage(g_dialog, WM_NEXTDLGCTL, 0, 0); });
    expect_focus(106, "next");
    then([] { SendMessage(g_dialog, WM_NEXTDLGCTL, 1, 0); });
    expect_focus(IDCANCEL, "previous");
    // An edit reached this way has its text selected.
    then([] {
        SetDlgItemText(g_dialog, 101, "abc");
        SendMessage(g_dialog, WM_NEXTDLGCTL, item(101), 1);
        EXPECT_EQ(SendDlgItemMessage(g_dialog, 101, EM_GETSEL, 0, 0), MAKELONG(0, 3));
    });
    finish();
    run(kForm, RecordingDialog);
}

TEST_F(DialogKeys, SpaceClicksTheFocusedButton) {
    keys("Tab space");
    then([] {
        EXPECT_EQ(IsDlgButtonChecked(g_dialog, 102), 1u);
        EXPECT_EQ(g_commands.back(), (Command{102, BN_CLICKED}));
    });
    keys("Tab Tab Tab space");
    then([] { EXPECT_EQ(g_commands.back(), (Command{IDCANCEL, BN_CLICKED})); });
    finish();
    run(kForm, RecordingDialog);
}

} // namespace
