# When the X server goes away under the running saver, the saver ends and
# says why: with status 0 when it was not protected, and with 1 when it was,
# for then it has lost its lock.
source "$(dirname "$0")/lib.sh"

for protected in 0 1; do
    x11_setup 640x480
    x11_settings 1 1002 0 "$protected"
    x11_start_saver
    x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
    server=${X11_PIDS[0]}
    kill -TERM "$server"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = "$protected" ] && x11_pass "PWProtected $protected: ends with $X11_STATUS when the server is gone" ||
        x11_fail "PWProtected $protected: when the server is gone: $X11_STATUS"
    grep -q "connection to the X server" "$X11_WORK/saver.err" && x11_pass "says why: $(tr '\n' ' ' <"$X11_WORK/saver.err")" ||
        x11_fail "says: $(cat "$X11_WORK/saver.err")"
    [ "$X11_FAILED" = 0 ] || x11_finish
    trap - EXIT
    x11_cleanup
    X11_PIDS=()
done
x11_finish
