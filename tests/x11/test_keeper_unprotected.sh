# Without password protection a saver whose drawing process dies ends: the
# cover goes and the status is the process's own (128 + the signal, as a
# shell gives it); one that is closed (SIGTERM to that process) ends with 0.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 0 1002 0 0

gone() { ! xwininfo -root -children | grep -q '"Pelorin")'; }

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
kill -SEGV "$(x11_drawer)"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 139 ] && x11_pass "a fault ends it with 139" || x11_fail "after a fault: status $X11_STATUS"
# The server takes the windows of a client that has gone.
x11_wait_until 3 gone
gone && x11_pass "the cover is gone" || x11_fail "a window is left after the fault"

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
kill -TERM "$(x11_drawer)"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "a close of the drawing process ends it with 0" || x11_fail "after a close: $X11_STATUS"
x11_wait_until 3 gone
gone && x11_pass "the cover is gone" || x11_fail "a window is left after the close"
x11_finish
