# EraseFlag 1 keeps the desktop: each output shows what it showed before the
# saver (a window of one colour on the first, sway's background on the
# second), taken from the compositor, with only the ball drawn over it.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480
wl_start_key_logger 3366cc
wl_shot HEADLESS-1 "$WL_WORK/desk1.png" && wl_shot HEADLESS-2 "$WL_WORK/desk2.png" ||
    { wl_fail "grim: $(cat "$WL_WORK/grim.err")"; wl_finish; }
wl_settings 1 1002 0 0

# True when a shot of OUTPUT differs from DESKTOP by one ball at most, and
# by something: the ball over the kept desktop.
ball_over_desktop() {
    wl_shot "$1" "$WL_WORK/now.png" || return 1
    differ=$(wl_diff_pixels "$2" "$WL_WORK/now.png")
    [ "$differ" -gt 100 ] && [ "$differ" -le 4096 ]
}

wl_start_saver
wl_wait_programs 2 20 || { wl_fail "two programs did not show their savers"; wl_finish; }
n=1
for o in HEADLESS-1 HEADLESS-2; do
    if wl_wait_until 5 ball_over_desktop "$o" "$WL_WORK/desk$n.png"; then
        wl_pass "$o: its desktop with the ball over it ($differ pixels differ)"
    else
        wl_fail "$o: $differ pixels differ from its desktop"
    fi
    n=$((n + 1))
done
wl_type -k space
wl_wait_exit "$WL_SAVER" 5
[ "$WL_STATUS" = 0 ] || wl_fail "after a key: $WL_STATUS"
wl_finish
