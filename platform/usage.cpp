/*
 * Answers the purely informational arguments by choosing one constant text and writing it to
 * standard output. The result has three meanings that a caller must keep apart: -1 leaves the
 * arguments to the rest of the program, 0 says the text was written, and 1 says that writing
 * failed. No state is kept between calls.
 */
#include "usage.h"

#include <cstdio>
#include <cstring>

namespace pelorin {

namespace {

// Adjacent literals join into one string, so each line needs its own \n, and a backslash to be
// shown is written twice. The text goes out through fputs, not printf, so a percent sign would
// need no escape. It is only prose: changing an option or a default here changes what is printed,
// not what the program does. Continuation lines are aligned with spaces by hand.
constexpr const char kUsage[] =
    "Usage: pelorin.scr /s | /c | --help | --version\n"
    "\n"
    "A screen saver from Japanese Windows 3.1: a shaded ball that falls and\n"
    "bounces, or travels like a billiard ball, over black or over a frozen\n"
    "image of the desktop.\n"
    "\n"
    "  /s, -s, s      run the saver full screen until a key, a click or a\n"
    "                 mouse movement of more than 3 pixels from where the first\n"
    "                 movement landed ends it (asking for the password first\n"
    "                 when it is password-protected); with another Pelorin\n"
    "                 running, it ends at once with 0 when that one is a saver,\n"
    "                 or when it is a dialog and this saver is not protected\n"
    "  /c, -c, c      open the configuration dialog, owned by the active window\n"
    "  anything else  open the configuration dialog on its own (status 1)\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "\n"
    "Settings: control.ini in the Windows directory, $PELORIN_WINDIR, by\n"
    "default $XDG_CONFIG_HOME/pelorin (~/.config/pelorin when XDG_CONFIG_HOME\n"
    "is unset). It must be the user's own and closed to others' writes, or\n"
    "the program refuses it (status 1 for a protected /s, else 2).\n"
    "\n"
    "As a display mode (XSCREENSAVER_WINDOW set by xscreensaver, xsecurelock or\n"
    "mate-screensaver), the program draws into that window and leaves locking\n"
    "and input to the daemon; -root, --root, -window and -window-id ID are\n"
    "dropped, no argument at all runs the saver, and -falling, -billiard,\n"
    "-desktop and -black set the bounce and the background for the run.\n"
    "\n"
    "Environment:\n"
    "  PELORIN_VIDEO        wayland, x11 or headless (a run: wayland when\n"
    "                       WAYLAND_DISPLAY is set; else x11 when DISPLAY is set)\n"
    "  PELORIN_COLORS       16, 256 or direct (direct)\n"
    "  PELORIN_WINDIR       the Windows directory, shown as C:\\WINDOWS\n"
    "  PELORIN_DATADIR      the shipped data (../share/pelorin beside the program)\n"
    "  PELORIN_TIME         seconds since 1970 for the clock's start\n"
    "  PELORIN_SCREEN       WIDTHxHEIGHT of the headless screen (640x480)\n"
    "  PELORIN_DESKTOP      a PNG shown as the headless desktop\n"
    "  PELORIN_SCRIPT       an input script for the headless display: one\n"
    "                       command a line, wait MS, pause MS, move X Y,\n"
    "                       click BUTTON [X Y], down BUTTON, up BUTTON, key NAME,\n"
    "                       type TEXT, shot FILE.png (see pelorin.scr(1))\n"
    "  PELORIN_HELP_VIEWER  the command that opens help documents (xdg-open)\n"
    "  PELORIN_IME          on or off: the input-method state that the program\n"
    "                       is told at start (off); no input method is used\n"
    "  PELORIN_SCALE        auto or 1 to 4: screen pixels across one pixel of\n"
    "                       the saver (auto: from the desktop's dpi on X11)\n"
    "  PELORIN_X11_SHM      0 presents without shared memory\n"
    "  PELORIN_STATS        1 prints at exit what presenting cost and the\n"
    "                       start-up figures: when the display opened, the\n"
    "                       cover was up and the first frame came (X11)\n"
    "  PELORIN_STATS_T0     the time the process was started, SECONDS.FRACTION\n"
    "                       since 1970, that PELORIN_STATS counts from\n"
    "\n"
    "Lock files: $XDG_RUNTIME_DIR/pelorin-DISPLAY.lock (else in\n"
    "$TMPDIR/pelorin-UID), removed by the last run that holds them.\n"
    "\n"
    "See pelorin.scr(1).\n";

} // namespace

int print_information(int argc, char** argv) {
    // argv[0] is the program's name, so 2 means exactly one argument. With /s --help argc is 3 and
    // the result is -1, as it is with no argument at all; this check also guards the reads of
    // argv[1] below.
    if (argc != 2) return -1;
    // Both texts are constants that need no freeing. PELORIN_VERSION must be a string literal,
    // because it is joined to its neighbours when compiled.
    const char* text = nullptr;
    // The match is exact and case-sensitive: --Help or --help=all falls through to -1.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        text = kUsage;
    else if (std::strcmp(argv[1], "--version") == 0)
        text = "pelorin.scr " PELORIN_VERSION "\n";
    else
        return -1;
    // A closed or full standard output is a failure to say so.
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) return 1;
    // Reached only after the flush: fputs may merely fill the buffer, and a full disk can show up
    // first in fflush.
    return 0;
}

} // namespace pelorin
