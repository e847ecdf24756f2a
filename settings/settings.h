// The saver's settings in control.ini, the string buffers and the help path.
#pragma once

#include "win16.h"

typedef struct tagSAVERSETTINGS {
    UINT PWProtected;
    UINT EraseFlag;
    UINT BoundFlag;
    UINT PaletteMode;
    UINT timerInterval;
} SAVERSETTINGS;

extern SAVERSETTINGS SaverSettings;

// String buffers, each of its own size.
extern char szPWProtectedKey[22];       // 1000
extern char szProfileFile[13];          // 1001
extern char szPasswordSection[22];      // 1002
extern char szPasswordKey[16];          // 1003
extern char szPasswordMismatch[255];    // 1004
extern char szChangeCaption[30];        // 1005
extern char szWrongOldPassword[255];    // 1006
extern char szHelpFailed[255];          // 1008
extern char szPasswordHelpFile[13];     // 1009
extern char szSettingsWriteFailed[255]; // 1010
extern char szPasswordWriteFailed[255]; // 1011
extern char SaverHelpPath[36];

void LoadSaverStrings(void);
void LoadSaverSettings(void);
// Nonzero when the value reached the file.
BOOL WriteSettingInt(LPCSTR section, LPCSTR key, UINT value);
// Appends a backslash, unless the text already ends in one, and "pelorin.hlp".
void AppendHelpFileName(LPSTR path);
