# The saver holds the keyboard and the pointer: no other client can grab the
# keyboard while it runs; when another client holds it already, the saver
# says so and does not start: a protected saver has failed to lock (status
# 1), an unprotected one ends with 0; xss-lock's sleep lock is let go once
# the saver shows and holds the input.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 0 1002 0 1
x11_build_probe

# Held by the saver: even with password protection on, nothing gets past it.
x11_sleep_lock "$X11_WORK/lock"
x11_start_saver XSS_SLEEP_LOCK_FD=9 9>"$X11_WORK/lock" 8>&-
exec 8>&-
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
if "$X11_PROBE" try-grab >/dev/null; then
    x11_fail "another client grabbed the keyboard under the saver"
else
    x11_pass "another client's keyboard grab fails"
fi
lock_released() { [ -e "$X11_WORK/lock-released" ]; }
x11_wait_until 3 lock_released
[ -e "$X11_WORK/lock-released" ] && kill -0 "$X11_SAVER" 2>/dev/null &&
    x11_pass "the sleep lock is closed while the saver runs" || x11_fail "the sleep lock is still held"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "after SIGTERM: $X11_STATUS"
"$X11_PROBE" try-grab >/dev/null && x11_pass "the grab is let go at the end" ||
    x11_fail "the keyboard is still grabbed after the saver"

# Held by another client before the start.
"$X11_PROBE" hold-grab 8 >"$X11_WORK/hold.out" &
holder=$!
X11_PIDS+=("$holder")
x11_wait_until 5 grep -q held "$X11_WORK/hold.out" || { echo "FAIL: the probe holds no grab"; exit 1; }
for protected in 1 0; do
    x11_settings 0 1002 0 "$protected"
    x11_start_saver
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = "$protected" ] && x11_pass "PWProtected $protected, the keyboard held elsewhere: status $X11_STATUS" ||
        x11_fail "PWProtected $protected, the keyboard held elsewhere: status $X11_STATUS"
    grep -q "keyboard" "$X11_WORK/saver.err" && x11_pass "and says why: $(head -1 "$X11_WORK/saver.err")" ||
        x11_fail "no reason given on standard error"
    [ -z "$(x11_saver_window)" ] && x11_pass "no saver window was left" || x11_fail "a saver window showed"
done
x11_finish
