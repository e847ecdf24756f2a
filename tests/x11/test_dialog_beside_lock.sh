# A configuration dialog open on the display does not stop a protected saver:
# started as xss-lock starts it before a sleep (XSS_SLEEP_LOCK_FD), /s locks,
# and only then closes the sleep lock; the dialog stays under the cover, even
# raised by another client. A running saver still stops a second /s at once,
# and the dialog an unprotected one. No lock file is left at the end.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1
x11_store_password_abc
export XDG_RUNTIME_DIR="$X11_WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

x11_start_dialog dialog
dialog_pid=$X11_SAVER
dialog=$X11_DIALOG
read -r dw dh dx dy <<<"$(xwininfo -id "$dialog" | awk '/-geometry/ { print $2 }' | tr 'x+' '   ')"

# xss-lock's sleep path: it waits until the locker closes the descriptor.
x11_sleep_lock "$X11_WORK/sleep"
x11_start_saver XSS_SLEEP_LOCK_FD=9 9>"$X11_WORK/sleep" 8>&-
exec 8>&-
sleep_released() { [ -e "$X11_WORK/sleep-released" ]; }
x11_wait_until 5 sleep_released
# A saver that ends fails the wait for its window.
if x11_wait_saver_shown; then
    x11_pass "the protected /s locks with the dialog open"
else
    x11_wait_exit "$X11_SAVER" 1
    x11_fail "the protected /s ended ($X11_STATUS) beside the dialog: a lock that did not happen"
    x11_finish
fi
[ -e "$X11_WORK/sleep-released" ] && x11_pass "the sleep lock is closed once the screen is held" ||
    x11_fail "the sleep lock is still held"

# The dialog's window, raised by another client, stays under the cover.
xdotool windowraise "$dialog" windowmap "$dialog" 2>/dev/null
# The keeper has drawn three frames since: it has seen the raise.
x11_wait_frames || x11_fail "no frames after the raise"
x11_shot "$X11_WORK/raised.png"
lit=$(convert "$X11_WORK/raised.png" -crop "${dw}x${dh}+${dx}+${dy}" -fill white +opaque black \
    -format '%[fx:int(100*mean)]' info:)
[ "$lit" -lt 30 ] && x11_pass "the dialog does not show over the saver ($lit % of its area lit)" ||
    x11_fail "the dialog shows over the saver: $lit % of its area lit"

# A running saver is the one reason for a second /s to end at once.
timeout 10 "$X11_SCR" /s 2>/dev/null
second=$?
[ "$second" = 0 ] && kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "a second /s ends at once with 0" ||
    x11_fail "a second /s beside the saver: status $second"

# The right password ends the lock; the dialog is still there.
x11_unlock_abc a
kill -0 "$dialog_pid" 2>/dev/null && x11_pass "the dialog still runs" || x11_fail "the dialog ended"

# Unprotected, the dialog still stops /s at once, as before.
x11_settings 0 1002 0 0
timeout 10 "$X11_SCR" /s 2>/dev/null
status=$?
[ "$status" = 0 ] && [ -z "$(x11_saver_window)" ] && x11_pass "an unprotected /s beside the dialog ends with 0" ||
    x11_fail "an unprotected /s beside the dialog: status $status"

kill -TERM "$dialog_pid"
x11_wait_exit "$dialog_pid" 5
left=$(ls -A "$XDG_RUNTIME_DIR")
[ -z "$left" ] && x11_pass "no lock file is left" || x11_fail "left in the runtime directory: $left"
x11_finish
