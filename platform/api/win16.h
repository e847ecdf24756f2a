// The Win16-style programming interface that the saver is written against.
// Every declaration here is our own; names, widths and numeric values follow
// what a Windows 3.1 program expects of them. Handles, message ids and wParam
// are 16 bits wide; coordinates are signed 16-bit; lParam and results are wide
// enough to carry a pointer on this machine. No call throws: one that runs out
// of memory fails as its Windows 3.1 counterpart fails (a 0 handle, FALSE).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- basic types
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
// Sixteen bits, unlike the 32 of later Windows: ids, sizes and intervals above 65535 wrap.
typedef uint16_t UINT;
// A signed 16-bit number, so a wider flag test converted to it can lose its bit: 0x00010000
// becomes 0. Compare with 0 before storing such a value.
typedef int16_t BOOL;
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
// Red is in the low byte, then green, then blue, so pure red is 0x000000FF.
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
// Plain 0 and not a pointer, so it also fits the 16-bit handle types without a cast.
#define NULL 0
#endif

// The handle types below are all this same type, so the compiler does not notice an HDC passed
// where an HWND is wanted, and functions cannot be overloaded on them.
typedef WORD HANDLE;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HBITMAP;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HPALETTE;
typedef HANDLE HFONT;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
// Local memory blocks are fixed: the handle is the block's address.
typedef void* HLOCAL;

typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT;

// right and bottom lie just outside the area, so the width is right - left: 10 to 110 is 100
// pixels.
typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// The result says whether the message was handled, where a WNDPROC returns the message's result
// itself. At 16 bits it cannot carry a pointer.
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int16_t code, WPARAM wParam, LPARAM lParam);
// A neutral type for passing procedures about; cast back to the real signature before a call, as
// the prompt does with DLGPROC.
typedef void (*FARPROC)(void);

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
// The WORD casts stop a negative low half from spreading into the high one: MAKELONG(-1, 2) is
// 0x0002FFFF.
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
// Passing through DWORD keeps a set top bit from being sign-extended where LPARAM is wider than 32
// bits.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
// The result is unsigned, so a signed coordinate needs a cast to int16_t: a packed -1 comes out as
// 65535 otherwise.
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
// Carries a number in a pointer's place. It must not be dereferenced; a function that accepts
// names as well tests it with IS_INTRESOURCE first.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// A null pointer passes this test too, as number 0.
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) <= 0xFFFF)

// ------------------------------------------------------------------ messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
// wParam is 0 when the title bar is to turn inactive; a dialog that claims the message then holds
// on to its activation.
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
// The control's id is in wParam, and the notification code is in the high word of lParam, not of
// wParam as in 32-bit Windows.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENU 0x0116
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Control messages count up from here separately for each class, so BM_GETCHECK, STM_SETICON,
// EM_GETSEL and DM_GETDEFID are all 0x0400. Sent to the wrong kind of window, one is taken for
// another.
#define WM_USER 0x0400

// WM_ACTIVATE word parameter
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// mouse-message key state
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// system commands
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

// hit-test results
#define HTERROR (-2)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTBORDER 18

// ------------------------------------------------------------ window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Equal to WS_BORDER | WS_DLGFRAME. A window has a caption only if both bits are set, so compare
// (style & WS_CAPTION) with WS_CAPTION; a bare & is also nonzero for a plain border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L

// class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_SAVEBITS 0x0800

// dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

// button styles, messages and notifications
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0

// static styles and messages
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_NOPREFIX 0x80L
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// edit styles, messages and notifications
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
// wParam is the most text the field accepts, without the terminator, so the buffer that reads it
// needs one byte more.
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
// The EN_ codes arrive in the high word of WM_COMMAND's lParam.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// dialog manager
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Stands in the high word of the answer to DM_GETDEFID, with the id in the low word, so that a
// dialog with a default button can be told from a plain 0.
#define DC_HASDEFID 0x534B
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS under a second name; a switch cannot list both.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// The dialog manager sends IDOK for Enter when there is no other default button, and IDCANCEL for
// Esc, so other controls should not use these two ids.
#define IDOK 1
#define IDCANCEL 2

// message boxes
#define MB_OK 0x0000
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
// The icon is a number within these bits: MB_ICONEXCLAMATION (0x30) equals MB_ICONHAND |
// MB_ICONQUESTION. Mask first, then compare.
#define MB_ICONMASK 0x00F0

// message-filter hooks
#define WH_MSGFILTER (-1)
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// menus
#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8

// window fields
#define GWL_WNDPROC (-4)
// GWW_ indexes go with GetWindowWord, GWL_ indexes with GetWindowLong and SetWindowLong.
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// system metrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_PENWINDOWS 41

// stock icons
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// stock cursors
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)

// help
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003

// virtual keys
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73

// local memory
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
// Gives a zeroed block whose handle can be cast straight to a pointer.
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// ------------------------------------------------------------------ graphics
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
// The 0x01 in the top byte marks the low word as a palette position instead of a colour:
// PALETTEINDEX(5) is 0x01000005.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))
#define GetRValue(c) ((BYTE)(c))
// The cast to WORD drops blue before the shift: 0x00FF8040 yields green 0x80, with red 0x40 and
// blue 0xFF from its neighbours.
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
// Exclusive or: drawing the same source twice in the same place restores what was there.
#define SRCINVERT 0x00660046UL
#define NOTSRCCOPY 0x00330008UL
#define DSTINVERT 0x00550009UL
#define PATCOPY 0x00F00021UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

#define PS_SOLID 0
#define PS_NULL 5

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
// Colour depth is BITSPIXEL times PLANES: 1 bit on 4 planes makes 16 colours, so neither value is
// enough alone.
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define SIZEPALETTE 104
// A bit within the RASTERCAPS value. Test it before relying on SIZEPALETTE or on palette
// animation.
#define RC_PALETTE 0x0100

#define TRANSPARENT 1
#define OPAQUE 2

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // The first of palNumEntries entries that follow one another in memory. Allocate for the rest:
    // 16 entries need 8 + 15 * 4 = 68 bytes.
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE;

// Filled by BeginPaint and handed back unchanged to the matching EndPaint.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
} PAINTSTRUCT;

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS;

// Size and position stand in the reverse order of CreateWindowEx's arguments, so fill and read
// them by name.
typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    // Signed, so WS_POPUP makes it negative; test bits with & and not by comparing size.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT;

// ------------------------------------------------------------------ resources
// The program's resources are data linked into the executable (res/). Texts
// are Shift_JIS byte strings.
typedef struct tagRESSTRING {
    WORD id;
    LPCSTR text;
} RESSTRING;

// A 32 x 32 icon in the 16 standard colours: 32 rows of 32 characters, each a
// hexadecimal colour index ('0' black ... 'F' white) or '.' for transparent.
typedef struct tagRESICON {
    WORD id;
    const char* rows[32];
} RESICON;

// Control classes of dialog items, by name as in a template.
typedef struct tagRESDLGITEM {
    int16_t id;
    LPCSTR className; // "BUTTON", "EDIT", "STATIC"
    DWORD style;
    int16_t x, y, cx, cy;
    LPCSTR text; // Shift_JIS; for SS_ICON the icon's name as "#101"
} RESDLGITEM;

typedef struct tagRESDIALOG {
    WORD id;
    DWORD style;
    int16_t x, y, cx, cy;
    LPCSTR caption;
    WORD pointSize;
    LPCSTR faceName;
    const RESDLGITEM* items;
    WORD itemCount;
} RESDIALOG;

// Each table is a pointer with its count beside it, since the pointer does not tell where the
// table ends. A table that grows or shrinks needs its count changed with it.
typedef struct tagRESOURCES {
    const RESSTRING* strings;
    WORD stringCount;
    const RESICON* icons;
    WORD iconCount;
    const RESDIALOG* dialogs;
    WORD dialogCount;
    LPCSTR moduleDescription; // "SCRNSAVE : ..." of a screen saver
} RESOURCES;

// Provided by the program (res/).
extern const RESOURCES ProgramResources;

// The program's entry, provided by the program (shell/); the platform calls it
// once with the instance, the previous instance, the argument text and the
// show command, and exits with its result.
int16_t SaverEntry(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int16_t nCmdShow);

// ------------------------------------------------------------------- KERNEL
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file);
// size counts the terminator, and a longer value is cut to fit. The result is the length copied,
// without the terminator.
int16_t GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int16_t size,
                                LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
int16_t LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int16_t size);
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Check the result for 0 before use. The thunk must last as long as anything may call it, so the
// dialogs free it after DialogBox has returned.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
// bytes is 16 bits wide, so a larger product wraps without notice: 70000 asks for 4464. Check the
// size before the call.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalFree(HLOCAL mem);
DWORD GetCurrentTime(void);
// Wraps to 0 after about 49.7 days, so compare moments by signed difference, as GuessingDelayed
// does: now 0xFFFFFF00 against 0x00000100 gives -512, still before it. This holds for moments less
// than about 24.8 days apart.
DWORD GetTickCount(void);

// Text in code page 932.
int16_t lstrlen(LPCSTR text);
int16_t lstrcmpi(LPCSTR a, LPCSTR b);
int16_t lstrcmp(LPCSTR a, LPCSTR b);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
// Takes no buffer size: dest must already have room for both texts and the terminator.
LPSTR lstrcat(LPSTR dest, LPCSTR src);
// Converts in place; EncodeSaverPassword calls it before scrambling, so the case typed does not
// affect the stored form.
LPSTR AnsiUpper(LPSTR text);
// Steps over a whole character. In Shift_JIS the second byte of a pair can equal an ASCII
// character such as 0x5C, so a byte-by-byte search can match half a character.
LPSTR AnsiNext(LPCSTR text);
BOOL IsDBCSLeadByte(BYTE b);
int16_t wsprintf(LPSTR buffer, LPCSTR format, ...);

// The program's one random generator (the runtime's rand and srand).
void SeedRandom(UINT seed);
// Not negative, so a remainder by n stays within 0 .. n - 1.
int16_t NextRandom(void); // 0 .. 32767

// Current time in seconds since 1970 (the runtime's time()).
LONG CurrentTimeSeconds(void);

// Pelorin's own, not Windows': the record of wrong passwords, which the
// platform keeps for the whole lock. Under the keeper every monitor's
// program shares one: a record set in one is the record of all.
// promptAgainAt is on the GetTickCount clock.
typedef struct tagGUESSRECORD {
    // CountPasswordGuess stops at 0xFFFF instead of wrapping, which would hand out free guesses
    // again.
    WORD wrongInARow;
    // Has meaning once wrongInARow has reached 3, as it is not set before that. The third wrong
    // password sets it 1000 ms ahead, the fourth 2000, the seventh 16000, and from the eighth it
    // is held at 30000.
    DWORD promptAgainAt;
} GUESSRECORD;
void GetGuessRecord(GUESSRECORD* record);
// Replaces the whole record, so callers fetch it first and change what they need: a right password
// resets the count and leaves promptAgainAt as it was.
void SetGuessRecord(const GUESSRECORD* record);

// -------------------------------------------------------------------- USER
BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// For a child window the menu argument carries the control's id. param reaches the window
// procedure as lpCreateParams during creation.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y,
                    int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int16_t cmd);
// Takes a width and height, not the right and bottom of a RECT; CentrePrompt subtracts to get
// them.
BOOL MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
// In client coordinates, so left and top are 0; GetWindowRect answers in screen coordinates and
// includes the frame.
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* pt);
void ScreenToClient(HWND hwnd, POINT* pt);
LONG GetWindowLong(HWND hwnd, int16_t index);
LONG SetWindowLong(HWND hwnd, int16_t index, LONG value);
WORD GetWindowWord(HWND hwnd, int16_t index);
HWND GetParent(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size);
int16_t GetWindowTextLength(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND GetActiveWindow(void);
HWND SetActiveWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture(void);
HWND GetCapture(void);
HWND WindowFromPoint(POINT pt);
BOOL IsChild(HWND parent, HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Returns 0 for WM_QUIT, which is what ends a message loop.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Returns before the message is handled, so whatever lParam points to must still exist later;
// SendMessage waits for the result.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int16_t exitCode);
UINT RegisterWindowMessage(LPCSTR name);
DWORD GetMessageTime(void);

// elapse is in milliseconds and 16 bits wide, so one interval is at most 65535 ms; longer waits
// have to count ticks.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, FARPROC timerProc);
BOOL KillTimer(HWND hwnd, UINT id);

// Returns the hook that was installed before; keep it, because DefHookProc needs its address to
// pass messages on.
HOOKPROC SetWindowsHook(int16_t hookKind, HOOKPROC proc);
BOOL UnhookWindowsHook(int16_t hookKind, HOOKPROC proc);
LRESULT DefHookProc(int16_t code, WPARAM wParam, LPARAM lParam, HOOKPROC* previous);
BOOL CallMsgFilter(MSG* msg, int16_t code);

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);
// Marks the area as painted. A WM_PAINT handler that leaves out BeginPaint and does not validate
// the area is sent WM_PAINT again and again.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Pair with ReleaseDC on the same window; DeleteDC is for contexts from CreateCompatibleDC.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int16_t ReleaseDC(HWND hwnd, HDC hdc);

int16_t GetSystemMetrics(int16_t index);
void GetCursorPos(POINT* pt);
void SetCursorPos(int16_t x, int16_t y);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
// Raises or lowers a counter and returns it; the cursor shows while it is 0 or more, so each hide
// needs its own show.
int16_t ShowCursor(BOOL show);
// Negative while the key is down; the lowest bit is the toggle state of keys such as Caps Lock.
int16_t GetKeyState(int16_t vk);
void MessageBeep(UINT type);

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon);

// Dialogs and controls.
int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// Does not leave the dialog procedure: code after it still runs, and DialogBox returns the result
// afterwards. Avoid -1 as a result, since DialogBox reports failure with it.
void EndDialog(HWND dialog, int16_t result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int16_t id);
int16_t GetDlgCtrlID(HWND hwnd);
// size includes the terminator, so 21 takes in the 20 characters the prompt allows.
int16_t GetDlgItemText(HWND dialog, int16_t id, LPSTR buffer, int16_t size);
void SetDlgItemText(HWND dialog, int16_t id, LPCSTR text);
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT msg, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int16_t id, UINT check);
void CheckRadioButton(HWND dialog, int16_t first, int16_t last, int16_t check);
UINT IsDlgButtonChecked(HWND dialog, int16_t id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// With revert FALSE it gives the window's own copy of the menu, so graying Close there leaves
// other windows alone.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

// -------------------------------------------------------------------- GDI
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Pass a window's or the screen's context: a new memory context holds a monochrome bitmap, and one
// made to match it would be monochrome too.
HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height);
// Returns the object selected before. Select that one back before deleting the new object, which
// must not be deleted while in use.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
// Stock objects belong to the system and need no DeleteObject.
HGDIOBJ GetStockObject(int16_t index);
int16_t GetDeviceCaps(HDC hdc, int16_t index);
HPEN CreatePen(int16_t style, int16_t width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
int16_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int16_t FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom);
BOOL Ellipse(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom);
// Returns the old position packed in one number, x in the low word and y in the high word.
DWORD MoveTo(HDC hdc, int16_t x, int16_t y);
// Leaves out the end point itself, so joined segments do not draw their shared pixel twice.
BOOL LineTo(HDC hdc, int16_t x, int16_t y);
COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color);
COLORREF GetPixel(HDC hdc, int16_t x, int16_t y);
BOOL BitBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
            int16_t srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX,
                int16_t srcY, int16_t srcWidth, int16_t srcHeight, DWORD rop);
HPALETTE CreatePalette(const LOGPALETTE* palette);
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Comes before RealizePalette, which maps the palette now selected in the context to the device.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int16_t SetBkMode(HDC hdc, int16_t mode);
HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation, int16_t weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
// count is in bytes, so a two-byte Shift_JIS character counts as 2; lstrlen gives the fitting
// number.
BOOL TextOut(HDC hdc, int16_t x, int16_t y, LPCSTR text, int16_t count);
// The width is in the low word and the height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int16_t count);

// ------------------------------------------------------------ input method
BOOL WINNLSEnableIME(HWND hwnd, BOOL enable);
