# When the X server goes away under the running saver, the saver ends
# cleanly with status 0 and says why.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 1 1002 0 0

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
server=${X11_PIDS[0]}
kill -TERM "$server"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "ends with 0 when the server is gone" ||
    x11_fail "when the server is gone: $X11_STATUS"
grep -q "connection to the X server" "$X11_WORK/saver.err" && x11_pass "says why" ||
    x11_fail "says: $(cat "$X11_WORK/saver.err")"
x11_finish
