# Under a Wayland session a run goes to the Wayland keeper; one whose
# compositor does not answer is a failed lock (status 1). On X11 (asked with
# PELORIN_VIDEO) grabs cannot hold native windows: a protected saver says so
# and does not start; an unprotected one still runs.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480

x11_settings 0 1001 0 1
for video in wayland x11; do
    x11_start_saver WAYLAND_DISPLAY=pelorin-no-compositor PELORIN_VIDEO=$video
    x11_wait_exit "$X11_SAVER" 5
    if [ "$X11_STATUS" = 1 ] && grep -q "Wayland" "$X11_WORK/saver.err" && [ -z "$(x11_saver_window)" ]; then
        x11_pass "a protected saver for $video refuses to start under Wayland"
    else
        x11_fail "protected for $video under Wayland: status $X11_STATUS, stderr: $(cat "$X11_WORK/saver.err")"
    fi
done

x11_settings 0 1001 0 0
x11_start_saver WAYLAND_DISPLAY=pelorin-no-compositor PELORIN_VIDEO=x11
if x11_wait_saver_shown; then
    x11_pass "an unprotected saver runs under Wayland"
else
    x11_fail "unprotected under Wayland: no saver window"
fi
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "SIGTERM: status $X11_STATUS"
x11_finish
