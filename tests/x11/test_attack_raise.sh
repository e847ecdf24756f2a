# Another client raises a desktop window over the locked screen in a loop,
# every 1 to 100 ms: the screen shows it in under 1 % of the samples, and
# never once the loop has stopped, also when the program that draws was
# stopped (SIGSTOP) throughout the raising: the cover repairs what the
# window exposed by itself.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_attack
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }

# Runs the attack; passes when the window showed in under 1 % of the
# samples during the loop and in none after it.
check_raise() {
    local what=$1 seconds=$2
    "$X11_ATTACK" intrude 12ab34 1 100 "$seconds" 1 >"$X11_WORK/attack.out"
    read -r _ dn ds <<<"$(grep during "$X11_WORK/attack.out")"
    read -r _ an as <<<"$(grep after "$X11_WORK/attack.out")"
    x11_log "$what: shown in $ds of $dn samples while raised, $as of $an after"
    if [ "${dn:-0}" -gt 0 ] && [ $((ds * 100)) -lt "$dn" ]; then
        x11_pass "$what: shown in $ds of $dn samples while raised"
    else
        x11_fail "$what: shown in ${ds:-?} of ${dn:-?} samples while raised"
    fi
    [ "${an:-0}" -gt 0 ] && [ "$as" = 0 ] && x11_pass "$what: never after the loop ($an samples)" ||
        x11_fail "$what: shown in ${as:-?} of ${an:-?} samples after the loop"
}

check_raise "drawing" 3
# Stopped for less than the keeper takes to call a silent program hung.
drawer=$(x11_drawer)
kill -STOP "$drawer"
check_raise "the drawing process stopped" 2
kill -CONT "$drawer"

x11_unlock_abc
x11_finish
