// Ids shared by the resources and the code.
#pragma once

// string table
#define IDS_PWPROTECTED_KEY         1000
#define IDS_PROFILE_FILE            1001
#define IDS_PASSWORD_SECTION        1002
#define IDS_PASSWORD_KEY            1003
#define IDS_PASSWORD_MISMATCH       1004
#define IDS_CHANGE_PASSWORD_CAPTION 1005
#define IDS_WRONG_OLD_PASSWORD      1006
#define IDS_SETTINGS_SECTION        1007
#define IDS_HELP_FAILED             1008
#define IDS_PASSWORD_HELP_FILE      1009
#define IDS_SETTINGS_WRITE_FAILED   1010
#define IDS_PASSWORD_WRITE_FAILED   1011

// icons
#define IDI_SAVER  100
// The configuration dialog names this icon by the text "#101", so the two numbers must change
// together.
#define IDI_EMBLEM 101

// dialogs
#define DLG_CHANGE_PASSWORD  2000
#define DLG_GET_PASSWORD     2001
#define DLG_INVALID_PASSWORD 2002
#define DLG_CONFIGURE        2003

// configuration dialog controls
#define IDC_HELP         8
#define IDC_PWPROTECTED  108
#define IDC_SET_PASSWORD 109
#define IDC_ERASE        1000
#define IDC_FALLING      1001
#define IDC_BILLIARD     1002
#define IDC_COLOR_COUNT  1007
#define IDC_FIXED_COLOR  1009

// password prompt and notice
#define IDC_PASSWORD_LABEL 103
#define IDC_PASSWORD       107
// Equal to IDC_PWPROTECTED, which is harmless because the two controls never share a dialog.
#define IDC_PROMPT_ICON    108

// change-password dialog
#define IDC_OLD_LABEL       100
#define IDC_NEW_LABEL       101
#define IDC_RETYPE_LABEL    102
#define IDC_OLD_PASSWORD    104
#define IDC_NEW_PASSWORD    105
#define IDC_RETYPE_PASSWORD 106
#define IDC_PASSWORD_HELP   109

// These equal IDC_FALLING and IDC_BILLIARD, so a radio button's id can serve directly as the mode;
// keep the pairs equal. FallingMode compares BoundFlag with the first, and any other value moves
// as billiard.
#define BOUNCE_FALLING  1001
#define BOUNCE_BILLIARD 1002
