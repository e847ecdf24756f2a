# SIGINT and SIGHUP end the saver as SIGTERM and a close do: its window goes
# and the status is 0.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 1 1001 0 1

for sig in INT HUP; do
    x11_start_saver
    if ! x11_wait_saver_shown; then
        x11_fail "SIG$sig: no saver window"
        continue
    fi
    kill -"$sig" "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] && [ -z "$(x11_saver_window)" ] && x11_pass "SIG$sig ends it with 0" ||
        x11_fail "after SIG$sig: status $X11_STATUS, window '$(x11_saver_window)'"
done
x11_finish
