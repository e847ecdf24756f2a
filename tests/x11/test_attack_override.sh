# Another client maps an override-redirect window over the locked screen and
# raises it every millisecond: where the server offers Composite the cover
# stands in the composite overlay, above every other client's windows, and
# the screen never shows the intruder. A client that puts its window into
# the overlay itself (any client may ask for the overlay) and raises it there
# every 1 to 100 ms shows it in under 5 % of the samples (the time the
# keeper takes to answer), and never once it stops: the guard puts the
# cover back on top.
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

# Runs one attack: passes when the intruder showed in fewer than LIMIT
# samples per 100 during the raising, and in none after.
check_intruder() {
    local what=$1 limit=$2 kind=$3 period=$4
    "$X11_ATTACK" intrude 12ab34 1 "$period" 3 1 "$kind" >"$X11_WORK/attack.out"
    read -r _ dn ds <<<"$(grep during "$X11_WORK/attack.out")"
    read -r _ an as <<<"$(grep after "$X11_WORK/attack.out")"
    x11_log "$what: shown in $ds of $dn samples while raised, $as of $an after"
    if [ "${dn:-0}" -gt 0 ] && { [ "$ds" = 0 ] || [ $((ds * 100)) -lt $((dn * limit)) ]; }; then
        x11_pass "$what: shown in $ds of $dn samples while raised"
    else
        x11_fail "$what: shown in ${ds:-?} of ${dn:-?} samples while raised"
    fi
    [ "${an:-0}" -gt 0 ] && [ "$as" = 0 ] && x11_pass "$what: never shown after ($an samples)" ||
        x11_fail "$what: shown in ${as:-?} of ${an:-?} samples after"
}

check_intruder "override-redirect, every ms" 0 override 1
check_intruder "inside the overlay, every 1 to 100 ms" 5 overlay 100

kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"
x11_finish
