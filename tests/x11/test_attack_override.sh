# Another client maps an override-redirect window over the locked screen and
# raises it every millisecond: where the server offers Composite the cover
# stands in the composite overlay, above every other client's windows, and
# the screen never shows the intruder.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_attack
if ! xdpyinfo -queryExtensions | grep -q Composite; then
    echo "SKIP: this X server offers no Composite"
    exit $X11_SKIP
fi
x11_settings 0 1002 0 1

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }

"$X11_ATTACK" intrude 12ab34 1 1 3 1 override >"$X11_WORK/attack.out"
read -r _ dn ds <<<"$(grep during "$X11_WORK/attack.out")"
read -r _ an as <<<"$(grep after "$X11_WORK/attack.out")"
x11_log "shown in $ds of $dn samples while raised, $as of $an after"
[ "${dn:-0}" -gt 0 ] && [ "$ds" = 0 ] && x11_pass "never shown while raised ($dn samples)" ||
    x11_fail "shown in ${ds:-?} of ${dn:-?} samples while raised"
[ "${an:-0}" -gt 0 ] && [ "$as" = 0 ] && x11_pass "never shown after ($an samples)" ||
    x11_fail "shown in ${as:-?} of ${an:-?} samples after"

kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"
x11_finish
