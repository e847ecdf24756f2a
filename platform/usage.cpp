#include "usage.h"

#include <cstdio>
#include <cstring>

namespace pelorin {

namespace {

constexpr const char kUsage[] =
    "Usage: pelorin.scr /s | /c | --help | --version\n"
    "\n"
    "A screen saver from Japanese Windows 3.1: a shaded ball that falls and\n"
    "bounces, or travels like a billiard ball, over black or over a frozen\n"
    "image of the desktop.\n"
    "\n"
    "  /s, -s, s      run the saver full screen until a key, a click or a\n"
    "                 mouse movement ends it (asking for the password first\n"
    "                 when it is password-protected)\n"
    "  /c, -c, c      open the configuration dialog, owned by the active window\n"
    "  anything else  open the configuration dialog on its own\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "\n"
    "Settings: control.ini in the Windows directory, $PELORIN_WINDIR, by\n"
    "default $XDG_CONFIG_HOME/pelorin (~/.config/pelorin).\n"
    "\n"
    "As an xscreensaver display mode (XSCREENSAVER_WINDOW set), /s draws into\n"
    "xscreensaver's window and leaves locking and input to xscreensaver.\n"
    "\n"
    "Environment:\n"
    "  PELORIN_VIDEO        x11 or headless (x11 when DISPLAY is set)\n"
    "  PELORIN_COLORS       16, 256 or direct (direct)\n"
    "  PELORIN_WINDIR       the Windows directory, shown as C:\\WINDOWS\n"
    "  PELORIN_DATADIR      the shipped data (../share/pelorin beside the program)\n"
    "  PELORIN_TIME         seconds since 1970 for the clock's start\n"
    "  PELORIN_SCREEN       WIDTHxHEIGHT of the headless screen (640x480)\n"
    "  PELORIN_DESKTOP      a PNG shown as the headless desktop\n"
    "  PELORIN_SCRIPT       an input script for the headless display\n"
    "  PELORIN_HELP_VIEWER  the command that opens help documents (xdg-open)\n"
    "  PELORIN_IME          on or off: the input method at start (off)\n"
    "  PELORIN_SCALE        auto or 1 to 4: screen pixels across one pixel of\n"
    "                       the saver (auto: from the desktop's dpi on X11)\n"
    "  PELORIN_X11_SHM      0 presents without shared memory\n"
    "  PELORIN_STATS        1 prints what presenting cost at exit (X11)\n"
    "\n"
    "See pelorin.scr(1).\n";

} // namespace

int print_information(int argc, char** argv) {
    if (argc != 2) return -1;
    const char* text = nullptr;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        text = kUsage;
    else if (std::strcmp(argv[1], "--version") == 0)
        text = "pelorin.scr " PELORIN_VERSION "\n";
    else
        return -1;
    // A closed or full standard output is a failure to say so.
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) return 1;
    return 0;
}

} // namespace pelorin
