// The program's dialog templates: their Shift_JIS texts, tab order and the
// dialog units they are laid out in.
#include "platform/text/font.h"
#include "platform/user/controls/wrap.h"
#include "platform/user/look.h"
#include "res/scr.h"
#include "tests/support/dialog_fixture.h"

namespace {

using namespace dialog_test;
using pelorin::text::sjis_to_utf8;
using pelorin::text::utf8_to_sjis;

// Linear search by id that returns a pointer into the program's own table, or null when no entry
// has that id. The result must be checked before use unless an earlier assertion has already shown
// that the id exists.
const RESDIALOG* program_dialog(WORD id) {
    for (WORD i = 0; i < ProgramResources.dialogCount; ++i)
        if (ProgramResources.dialogs[i].id == id) return &ProgramResources.dialogs[i];
    return nullptr;
}

// The expected ids stand in array order, so moving an item in a template fails the test even when
// its text is unchanged. Id -1 may repeat within a dialog, so texts are listed only under ids that
// single out one item.
TEST(DialogTemplates, TabOrderAndTextsAreThoseOfTheDialogs) {
    struct Expect {
        WORD dialog;
        std::vector<int16_t> ids;
        std::vector<std::pair<int16_t, const char*>> texts;
    };
    const Expect expected[] = {
        {DLG_CHANGE_PASSWORD,
         {100, 104, 101, 105, 102, 106, 1, 109, 2},
         {{100, "古いパスワード(\x1eO\x1fｷ):"},
          {102, "新しいパスワードの再入力(\x1eR\x1fｻ):"},
          {109, "ﾍﾙﾌﾟ(\x1eH\x1fﾍ)"}}},
        {DLG_GET_PASSWORD, {-1, 103, 107, 1, 2, 108, -1, -1}, {{103, "パスワード:"}, {2, "ｷｬﾝｾﾙ"}}},
        {DLG_INVALID_PASSWORD, {108, -1, 1}, {{1, "OK"}}},
        {DLG_CONFIGURE,
         {1, 2, -1, 109, 108, 1000, -1, 1002, 1001, -1, -1, -1, -1, -1, 1009, 1007, 8},
         {{109, "ﾊﾟｽﾜｰﾄﾞの設定(\x1eS\x1fｾ)..."},
          {108, "パスワードによるプロテクト(\x1eR\x1fﾛ)"},
          {1000, "動作中バックグランド画面を消去しない"},
          {1002, "玉突きバウンド"},
          {1001, "落下バウンド"},
          {1009, "移動中、色を変化させない"},
          {8, "Help"}}},
    };
    for (const Expect& e : expected) {
        const RESDIALOG* t = program_dialog(e.dialog);
        ASSERT_TRUE(t) << e.dialog;
        EXPECT_EQ(sjis_to_utf8(t->faceName), "ＭＳ ゴシック");
        std::vector<int16_t> ids;
        for (WORD i = 0; i < t->itemCount; ++i) ids.push_back(t->items[i].id);
        EXPECT_EQ(ids, e.ids) << e.dialog;
        // An id that no item carries would compare nothing in this loop. The comparison of the
        // whole id list above is what reports it.
        for (const auto& [id, text] : e.texts)
            for (WORD i = 0; i < t->itemCount; ++i) {
                if (t->items[i].id != id) continue;
                EXPECT_EQ(sjis_to_utf8(t->items[i].text), text) << e.dialog << "/" << id;
            }
    }
    // These lookups are dereferenced directly because the loop's ASSERT_TRUE has already ended the
    // test if either dialog was absent. The information line is reached by its index, 9, since its
    // id of -1 is shared.
    EXPECT_EQ(sjis_to_utf8(program_dialog(DLG_CONFIGURE)->caption), "Pelorin の設定");
    // The information line names the project's version.
    EXPECT_EQ(sjis_to_utf8(program_dialog(DLG_CONFIGURE)->items[9].text),
              "Pelorin バージョン " PELORIN_VERSION "\n弾むボールのスクリーン セーバー");
    EXPECT_EQ(sjis_to_utf8(program_dialog(DLG_CHANGE_PASSWORD)->caption), "パスワードの設定");
}

class DialogUnits : public DialogTest {};

TEST_F(DialogUnits, SizesComeFromTheDialogFontsAverageWidthAndHeight) {
    // The expected sizes are computed from the installed font's metrics, so no pixel counts are
    // fixed here. A horizontal unit is a quarter of the average width and a vertical one an eighth
    // of the height. Multiplying comes before dividing: with an average width of 7, 191 units give
    // 1337 / 4 = 334, while dividing first would give 191.
    auto font = pelorin::text::open_font(utf8_to_sjis("ＭＳ ゴシック"), pelorin::text::points_to_pixels(11));
    pelorin::text::Metrics m = pelorin::text::metrics(*font);
    ASSERT_GT(m.avg_char_width, 0);
    // The checks are handed over before DialogBox is called, because that call returns only once
    // the dialog has ended.
    then([m] {
        RECT client;
        GetClientRect(g_dialog, &client);
        EXPECT_EQ(client.right, 191 * m.avg_char_width / 4);
        EXPECT_EQ(client.bottom, 196 * m.height / 8);
        // The Help button at 50, 140, 40 x 14, in the dialog's client area.
        RECT b;
        // The window rectangle is in screen coordinates, so its corner is converted before the
        // position is compared. Width and height are differences and need no conversion.
        GetWindowRect(item(8), &b);
        POINT p{b.left, b.top};
        ScreenToClient(g_dialog, &p);
        EXPECT_EQ(p.x, 50 * m.avg_char_width / 4);
        EXPECT_EQ(p.y, 140 * m.height / 8);
        EXPECT_EQ(b.right - b.left, 40 * m.avg_char_width / 4);
        EXPECT_EQ(b.bottom - b.top, 14 * m.height / 8);
        // The icon of the information line is the program's emblem.
        HWND icon = pelorin::user::dialog::controls_of(g_dialog).at(10);
        EXPECT_EQ(static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0)),
                  LoadIcon(1, MAKEINTRESOURCE(IDI_EMBLEM)));
        end_dialog();
    });
    EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(DLG_CONFIGURE), 0, RecordingDialog), 0);
}

// The texts of the templates that take more than one line, filled line by
// line as Japanese text is, fit their controls with the font as installed.
// (A one-line label can be too long for its control: 新しいパスワードの再入力(R):
// of dialog 2000 is, and its mnemonic falls on a second line that is cut off.)
TEST_F(DialogUnits, TheWrappedTextsFitTheirControls) {
    for (WORD id : {DLG_GET_PASSWORD, DLG_INVALID_PASSWORD, DLG_CONFIGURE, DLG_CHANGE_PASSWORD}) {
        then([id] {
            for (HWND c : pelorin::user::dialog::controls_of(g_dialog)) {
                // SS_LEFT is 0, and so is the type of a plain push button, so such buttons pass
                // this test too. The check on room below drops any control that is only one line
                // high.
                if ((GetWindowLong(c, GWL_STYLE) & 0x0F) != SS_LEFT) continue;
                char text[256];
                GetWindowText(c, text, sizeof text);
                const std::string shown = pelorin::user::look::parse_label(text).shown;
                const HFONT font = static_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0));
                const auto& f = pelorin::user::look::font_of(font);
                RECT r;
                GetClientRect(c, &r);
                // Whole lines only: a control 40 pixels high with 16-pixel lines has room for 2,
                // and the remaining 8 pixels do not count.
                const int room = r.bottom / pelorin::user::look::line_height(font);
                if (room < 2) continue;
                const auto lines = pelorin::user::controls::wrap_text(
                    shown, r.right, [&f](std::string_view p) { return pelorin::text::text_width(f, p); });
                EXPECT_LE(static_cast<int>(lines.size()), room) << id << ": " << sjis_to_utf8(shown);
                // Each line is a begin and end offset into the shown text. The widths are checked
                // as well as the line count, since a line could be too wide even when the number
                // of lines fits.
                for (const auto& l : lines)
                    EXPECT_LE(pelorin::text::text_width(
                                  f, std::string_view(shown).substr(l.begin, l.end - l.begin)),
                              r.right)
                        << id << ": " << sjis_to_utf8(shown);
            }
            end_dialog();
        });
        DialogBox(1, MAKEINTRESOURCE(id), 0, RecordingDialog);
    }
}

} // namespace
