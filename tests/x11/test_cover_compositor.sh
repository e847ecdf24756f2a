# Under a compositing manager (picom), which draws the whole screen into the
# composite overlay: the locked screen shows the saver (black but for the
# ball, which moves) and the pointer is hidden over it. Once the manager
# ends, the cover is back in the overlay: an override-redirect intruder
# raised every millisecond never shows, the pointer is still hidden, and the
# right password unlocks.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
if ! command -v picom >/dev/null; then
    echo "SKIP: picom is not installed"
    exit $X11_SKIP
fi
x11_build_probe
x11_build_attack
x11_settings 0 1002 0 1
x11_store_password_abc
xsetroot -solid '#ff00ff'
picom --backend xrender --no-vsync --config /dev/null >"$X11_WORK/picom.log" 2>&1 &
picom=$!
X11_PIDS+=($picom)
x11_wait_until 10 "$X11_PROBE" composited || { echo "FAIL: picom did not start"; cat "$X11_WORK/picom.log"; exit 1; }

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
x11_check_ball_moves "under picom"
[ "$("$X11_PROBE" cursor)" = hidden ] && x11_pass "the pointer is hidden" ||
    x11_fail "the pointer shows '$("$X11_PROBE" cursor)'"

kill $picom
wait $picom 2>/dev/null
# The keeper has drawn frames since the manager let go of the screen: it has
# put its cover back.
uncomposited() { ! "$X11_PROBE" composited; }
x11_wait_until 5 uncomposited && x11_wait_frames || x11_fail "no frames after picom ended"
[ "$("$X11_PROBE" cursor)" = hidden ] && x11_pass "the pointer is hidden once picom ended" ||
    x11_fail "once picom ended the pointer shows '$("$X11_PROBE" cursor)'"

"$X11_ATTACK" intrude 12ab34 1 1 2 1 override >"$X11_WORK/attack.out"
read -r _ dn ds <<<"$(grep during "$X11_WORK/attack.out")"
read -r _ an as <<<"$(grep after "$X11_WORK/attack.out")"
x11_log "the intruder shown in $ds of $dn samples while raised, $as of $an after"
[ "${dn:-0}" -gt 0 ] && [ "$ds" = 0 ] && [ "${an:-0}" -gt 0 ] && [ "$as" = 0 ] &&
    x11_pass "once picom ended, the intruder never shows ($dn and $an samples)" ||
    x11_fail "the intruder shows in ${ds:-?} of ${dn:-?}, then ${as:-?} of ${an:-?} samples"

x11_unlock_abc
x11_finish
