// Dialog templates: controls in template order, which is also the tab order.
// Texts are Shift_JIS; the comments show them decoded.
#include "res/scr.h"
#include "win16.h"

// Base style of each control below; the parentheses keep it whole when further styles are OR-ed
// on. WS_VISIBLE is needed because a child without it stays hidden even when its dialog is shown.
// WS_GROUP, added per item, opens a group that runs in template order up to the next item carrying
// it: IDC_BILLIARD opens one, IDC_FALLING belongs to it, and the version text after them opens the
// next. Moving or inserting items there changes which radio buttons clear each other.
#define CHILD        (WS_CHILD | WS_VISIBLE)
// Base style of the four dialogs; WS_SYSMENU takes effect only together with a caption. DS_SETFONT
// says that the template names its own font, here the point size and szGothic in each row of
// SaverDialogs. Positions and sizes are in dialog units, which are derived from that font, so
// changing the face or the size rescales the whole layout and not just the text. The configuration
// dialog alone adds WS_VISIBLE.
#define MODAL_DIALOG (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT)

// ＭＳ ゴシック
static const char szGothic[] = "\x82l\x82r \x83S\x83V\x83\x62\x83N";
// ｷｬﾝｾﾙ
static const char szCancel[] = "\xb7\xac\xdd\xbe\xd9";
// <スクリーン セーバーの名前>
static const char szSaverNamePlaceholder[] =
    "<\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xcc\x96\xbc\x91O>";

// 2000: the change-password dialog.
static const RESDLGITEM ChangePasswordItems[] = {
    // 古いパスワード(\x1eO\x1fｷ):
    {IDC_OLD_LABEL, "STATIC", CHILD | SS_LEFT | WS_GROUP, 10, 15, 105, 8,
     "\x8c\xc3\x82\xa2\x83p\x83X\x83\x8f\x81[\x83h(\x1eO\x1f\xb7):"},
    {IDC_OLD_PASSWORD, "EDIT", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 120, 10, 80, 12, ""},
    // 新しいパスワード(\x1eN\x1fｱ):
    {IDC_NEW_LABEL, "STATIC", CHILD | SS_LEFT | WS_GROUP, 10, 30, 105, 8,
     "\x90V\x82\xb5\x82\xa2\x83p\x83X\x83\x8f\x81[\x83h(\x1eN\x1f\xb1):"},
    {IDC_NEW_PASSWORD, "EDIT", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 120, 25, 80, 12, ""},
    // 新しいパスワードの再入力(\x1eR\x1fｻ):
    {IDC_RETYPE_LABEL, "STATIC", CHILD | SS_LEFT | WS_GROUP, 10, 45, 105, 8,
     "\x90V\x82\xb5\x82\xa2\x83p\x83X\x83\x8f\x81[\x83h\x82\xcc\x8d\xc4\x93\xfc\x97\xcd(\x1eR\x1f\xbb):"},
    {IDC_RETYPE_PASSWORD, "EDIT", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 120, 40, 80, 12,
     ""},
    {IDOK, "BUTTON", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 60, 60, 15, "OK"},
    // ﾍﾙﾌﾟ(\x1eH\x1fﾍ)
    {IDC_PASSWORD_HELP, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 75, 60, 60, 15,
     "\xcd\xd9\xcc\xdf(\x1eH\x1f\xcd)"},
    {IDCANCEL, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 140, 60, 60, 15, szCancel},
};

// 2001: the password prompt.
static const RESDLGITEM GetPasswordItems[] = {
    // このスクリーン セーバーはパスワードによりプロテクトされています。Windows画面に戻るには、
    // このスクリーン セーバーのパスワードを入力しなければなりません。
    {-1, "STATIC", CHILD | SS_LEFT | WS_GROUP, 30, 5, 145, 42,
     "\x82\xb1\x82\xcc\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xcd\x83p\x83X\x83\x8f\x81[\x83h"
     "\x82\xc9\x82\xe6\x82\xe8\x83v\x83\x8d\x83\x65\x83N\x83g\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
     "\x81\x42Windows\x89\xe6\x96\xca\x82\xc9\x96\xdf\x82\xe9\x82\xc9\x82\xcd\x81\x41\x82\xb1\x82\xcc\x83X\x83N"
     "\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xcc\x83p\x83X\x83\x8f\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82"
     "\xb5\x82\xc8\x82\xaf\x82\xea\x82\xce\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"},
    // パスワード:
    {IDC_PASSWORD_LABEL, "STATIC", CHILD | SS_LEFT | WS_GROUP, 36, 60, 45, 10,
     "\x83p\x83X\x83\x8f\x81[\x83h:"},
    {IDC_PASSWORD, "EDIT", CHILD | ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 85, 55, 80, 15, ""},
    {IDOK, "BUTTON", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 80, 80, 14, "OK"},
    {IDCANCEL, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 95, 80, 80, 14, szCancel},
    {IDC_PROMPT_ICON, "STATIC", CHILD | SS_ICON, 5, 5, 18, 20, ""},
    {-1, "STATIC", CHILD | SS_BLACKFRAME, 7, 50, 169, 1, ""},
    {-1, "STATIC", CHILD | SS_BLACKFRAME, 5, 75, 169, 1, ""},
};

// 2002: the wrong-password notice.
static const RESDLGITEM InvalidPasswordItems[] = {
    {IDC_PROMPT_ICON, "STATIC", CHILD | SS_ICON, 5, 5, 18, 20, ""},
    // パスワードが正しくありません。\nパスワードをもう一度入力してください。
    {-1, "STATIC", CHILD | SS_LEFT | WS_GROUP, 30, 5, 125, 24,
     "\x83p\x83X\x83\x8f\x81[\x83h\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"
     "\n\x83p\x83X\x83\x8f\x81[\x83h\x82\xf0\x82\xe0\x82\xa4\x88\xea\x93x\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad"
     "\x82\xbe\x82\xb3\x82\xa2\x81\x42"},
    {IDOK, "BUTTON", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 35, 60, 14, "OK"},
};

// 2003: the configuration dialog.
static const RESDLGITEM ConfigureItems[] = {
    {IDOK, "BUTTON", CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 145, 140, 40, 14, "OK"},
    {IDCANCEL, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 100, 140, 40, 14, szCancel},
    // パスワード オプション
    {-1, "BUTTON", CHILD | BS_GROUPBOX, 5, 90, 180, 45,
     "\x83p\x83X\x83\x8f\x81[\x83h \x83I\x83v\x83V\x83\x87\x83\x93"},
    // ﾊﾟｽﾜｰﾄﾞの設定(\x1eS\x1fｾ)...
    {IDC_SET_PASSWORD, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 85, 115, 93, 15,
     "\xca\xdf\xbd\xdc\xb0\xc4\xde\x82\xcc\x90\xdd\x92\xe8(\x1eS\x1f\xbe)..."},
    // パスワードによるプロテクト(\x1eR\x1fﾛ)
    {IDC_PWPROTECTED, "BUTTON", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 15, 100, 151, 10,
     "\x83p\x83X\x83\x8f\x81[\x83h\x82\xc9\x82\xe6\x82\xe9\x83v\x83\x8d\x83\x65\x83N\x83g(\x1eR\x1f\xdb)"},
    // 動作中バックグランド画面を消去しない
    {IDC_ERASE, "BUTTON", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 15, 60, 165, 10,
     "\x93\xae\x8d\xec\x92\x86\x83o\x83\x62\x83N\x83O\x83\x89\x83\x93\x83h\x89\xe6\x96\xca\x82\xf0\x8f\xc1\x8b"
     "\x8e\x82\xb5\x82\xc8\x82\xa2"},
    // バウンド形態
    {-1, "BUTTON", CHILD | BS_GROUPBOX | WS_GROUP, 5, 30, 180, 25, "\x83o\x83\x45\x83\x93\x83h\x8c`\x91\xd4"},
    // 玉突きバウンド
    {IDC_BILLIARD, "BUTTON", CHILD | BS_AUTORADIOBUTTON | WS_GROUP, 105, 40, 70, 11,
     "\x8b\xca\x93\xcb\x82\xab\x83o\x83\x45\x83\x93\x83h"},
    // 落下バウンド
    {IDC_FALLING, "BUTTON", CHILD | BS_AUTORADIOBUTTON, 15, 40, 70, 11,
     "\x97\x8e\x89\xba\x83o\x83\x45\x83\x93\x83h"},
    // Pelorin バージョン 1.1.0\n弾むボールのスクリーン セーバー, with the project's version,
    // which the build defines as PELORIN_VERSION
    {-1, "STATIC", CHILD | SS_LEFT | WS_GROUP, 35, 170, 148, 18,
     "Pelorin \x83o\x81[\x83W\x83\x87\x83\x93 " PELORIN_VERSION
     "\n\x92\x65\x82\xde\x83{\x81[\x83\x8b\x82\xcc\x83X\x83N\x83\x8a"
     "\x81[\x83\x93 \x83Z\x81[\x83o\x81["},
    {-1, "STATIC", CHILD | SS_ICON, 10, 170, 18, 20, "#101"},
    {-1, "STATIC", CHILD | SS_BLACKFRAME, 5, 160, 182, 1, ""},
    // ディスプレイのカラー数：
    {-1, "STATIC", CHILD | SS_LEFT | WS_GROUP, 10, 10, 100, 10,
     "\x83\x66\x83\x42\x83X\x83v\x83\x8c\x83\x43\x82\xcc\x83J\x83\x89\x81[\x90\x94\x81\x46"},
    {-1, "STATIC", CHILD | SS_BLACKFRAME, 5, 5, 180, 20, ""},
    // 移動中、色を変化させない
    {IDC_FIXED_COLOR, "BUTTON", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 15, 74, 165, 10,
     "\x88\xda\x93\xae\x92\x86\x81\x41\x90\x46\x82\xf0\x95\xcf\x89\xbb\x82\xb3\x82\xb9\x82\xc8\x82\xa2"},
    {IDC_COLOR_COUNT, "STATIC", CHILD | SS_LEFT | WS_GROUP, 110, 10, 60, 10, ""},
    {IDC_HELP, "BUTTON", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 50, 140, 40, 14, "Help"},
};

// Counts the elements of a real array at compile time, so a control added to a list is counted
// without further edits: ChangePasswordItems gives 9 and InvalidPasswordItems gives 3. It must not
// be given a pointer, since sizeof would then measure the pointer and the result would be wrong.
// The cast narrows the count to the WORD that the tables hold.
#define ITEM_COUNT(items) ((WORD)(sizeof(items) / sizeof((items)[0])))

// One row for each dialog: id, style, position and size, caption, point size, face, then the
// controls and their count. A row points to its control list instead of copying it, so the list
// must live as long as the table, which static storage ensures. The list and its count have to
// name the same array, or a reader would stop short or run past the end. Control ids need to be
// distinct only within one dialog, and -1 marks the items that no code looks up by id. The
// password prompt and the wrong-password notice share a bracketed placeholder as their caption.
static const RESDIALOG SaverDialogs[] = {
    // パスワードの設定
    {DLG_CHANGE_PASSWORD, MODAL_DIALOG, 16, 16, 206, 81,
     "\x83p\x83X\x83\x8f\x81[\x83h\x82\xcc\x90\xdd\x92\xe8", 12, szGothic, ChangePasswordItems,
     ITEM_COUNT(ChangePasswordItems)},
    {DLG_GET_PASSWORD, MODAL_DIALOG, 16, 16, 182, 101, szSaverNamePlaceholder, 12, szGothic, GetPasswordItems,
     ITEM_COUNT(GetPasswordItems)},
    {DLG_INVALID_PASSWORD, MODAL_DIALOG, 16, 16, 157, 53, szSaverNamePlaceholder, 12, szGothic,
     InvalidPasswordItems, ITEM_COUNT(InvalidPasswordItems)},
    // Pelorin の設定
    {DLG_CONFIGURE, MODAL_DIALOG | WS_VISIBLE, 16, 16, 191, 196, "Pelorin \x82\xcc\x90\xdd\x92\xe8", 11,
     szGothic, ConfigureItems, ITEM_COUNT(ConfigureItems)},
};

// A const at namespace scope is private to its file in C++, so extern is what lets
// res/resources.cpp link to it. The array itself stays static and is reached from outside only
// through this pointer. The value is an address constant, set before any start-up code runs, so
// ProgramResources can copy it whatever the order in which files are initialised.
extern const RESDIALOG* const SaverDialogTable = SaverDialogs;
// The pointer above carries no length, so the count is taken here, where the array type is still
// known. It is 4 now and follows the rows.
extern const WORD SaverDialogCount = ITEM_COUNT(SaverDialogs);
