# The pointer: hidden over the running saver from its first frame, the
# normal arrow while the password prompt or the wrong-password notice is up
# (over them and over the saver beside them), hidden again once they are
# gone, and the desktop's own cursor back after the saver ends. Read from the
# server with XFixes, as the user sees it.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1
x11_build_probe

xdotool mousemove 400 300
desktop=$("$X11_PROBE" cursor)
arrow=$("$X11_PROBE" cursor arrow)
[ "$desktop" != hidden ] && [ "$arrow" != hidden ] || { echo "FAIL: cannot read the cursor: '$desktop' '$arrow'"; exit 1; }

# Waits up to 3 seconds for the pointer to show $1 ("hidden" or a digest).
cursor_is() { [ "$("$X11_PROBE" cursor)" = "$1" ]; }
shows() {
    x11_wait_until 3 cursor_is "$1" && return 0
    echo "  (the pointer shows '$("$X11_PROBE" cursor)')"
    return 1
}

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
shows hidden && x11_pass "hidden over the saver, the mouse untouched" || x11_fail "visible over the saver"
xdotool mousemove 410 300
shows hidden && x11_pass "hidden over the saver after a move" || x11_fail "visible after a move"

# A key brings up the prompt at the middle of the screen, under the pointer.
xdotool key a
shows "$arrow" && x11_pass "the arrow over the prompt" || x11_fail "no arrow over the prompt"
xdotool mousemove 20 20
shows "$arrow" && x11_pass "the arrow over the saver beside the prompt" || x11_fail "no arrow beside the prompt"
xdotool mousemove 400 300
xdotool key Escape
shows hidden && x11_pass "hidden again once the prompt is cancelled" || x11_fail "visible after the prompt"

# A wrong password: the notice, with the arrow; then hidden again.
xdotool key a
shows "$arrow" || x11_fail "no arrow over the second prompt"
xdotool type x
xdotool key Return
# The notice over the prompt.
x11_wait_other_windows 2 || x11_fail "no notice after a wrong password"
shows "$arrow" && x11_pass "the arrow over the wrong-password notice" || x11_fail "no arrow over the notice"
xdotool key Return
shows hidden && x11_pass "hidden again after the notice" || x11_fail "visible after the notice"

# The right password (none is stored: the empty text) ends the saver.
xdotool key a
shows "$arrow" || x11_fail "no arrow over the last prompt"
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "the right password: status $X11_STATUS"
shows "$desktop" && x11_pass "the desktop's cursor back after the saver" || x11_fail "not the desktop's cursor after the saver"
x11_finish
