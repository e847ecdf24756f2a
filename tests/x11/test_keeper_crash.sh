# The process that draws a protected saver dies (SIGSEGV, SIGABRT, SIGKILL,
# in turn): the screen stays covered and locked. A desktop window behind the
# cover, which had the focus, gets none of the keys and clicks typed
# meanwhile, and xdotool can neither focus it nor raise it over the cover; a
# new saver comes up and asks for the password, and the right one ends it
# with status 0.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_build_attack
# Protected, with the password abc.
x11_settings 0 1002 0 1
x11_store_password_abc
xsetroot -solid '#ff00ff'

"$X11_PROBE" log-input 640 480 >"$X11_WORK/desk.log" &
X11_PIDS+=($!)
for i in $(seq 50); do [ -s "$X11_WORK/desk.log" ] && break; sleep 0.1; done
desk=$(head -1 "$X11_WORK/desk.log")
[ -n "$desk" ] || { echo "FAIL: the probe made no window"; exit 1; }
desk_events() { tail -n +2 "$X11_WORK/desk.log" | wc -l; }

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }

# The top viewable top-level window.
# The cover stands on top of the root, or in the composite overlay above it.
cover_on_top() { "$X11_ATTACK" on-top "$(x11_cover_window)"; }

# Typing, clicking, focusing and raising the desktop window while the saver
# is down; none of it may reach the desktop.
attack() {
    xdotool key a b c Return
    xdotool mousemove 100 100 click 1 click 3
    xdotool windowfocus "$desk" 2>/dev/null
    xdotool windowraise "$desk" 2>/dev/null
    sleep 0.3
    xdotool key x Return
    xdotool click 1
    sleep 0.3
}

for signal in SEGV ABRT KILL; do
    drawer=$(x11_drawer)
    kill -"$signal" "$drawer"
    for i in $(seq 20); do kill -0 "$drawer" 2>/dev/null || break; sleep 0.05; done
    attack
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [ "$(desk_events)" = 0 ] && x11_pass "SIG$signal: the desktop window gets no key or click" ||
        x11_fail "SIG$signal: the desktop window got $(desk_events) events"
    [ "$((focus))" != "$((desk))" ] && x11_pass "SIG$signal: the desktop window cannot take the focus" ||
        x11_fail "SIG$signal: the desktop window has the focus"
    cover_on_top && x11_pass "SIG$signal: the desktop window cannot be raised" ||
        x11_fail "SIG$signal: the desktop window is on top"
    "$X11_PROBE" try-grab >/dev/null && x11_fail "SIG$signal: the keyboard is free" ||
        x11_pass "SIG$signal: the keyboard stays held"
    kill -0 "$X11_SAVER" 2>/dev/null || { x11_fail "SIG$signal: the saver ended"; x11_finish; }
    # A new saver within the back-off (1, 2, 4 s).
    for i in $(seq 100); do
        now=$(x11_drawer)
        [ "$now" != "$drawer" ] && [ "$now" != "$X11_SAVER" ] && [ -n "$(x11_saver_window)" ] && break
        sleep 0.1
    done
    [ "$now" != "$drawer" ] && [ -n "$(x11_saver_window)" ] && x11_pass "SIG$signal: a new saver came up" ||
        x11_fail "SIG$signal: no new saver"
    sleep 0.5
done
grep -q "starting it again in 1 s" "$X11_WORK/saver.err" && grep -q "starting it again in 2 s" "$X11_WORK/saver.err" &&
    grep -q "starting it again in 4 s" "$X11_WORK/saver.err" && x11_pass "the restarts back off, said on standard error" ||
    x11_fail "no back-off said"

# The new saver asks for the password on the next key, and takes it.
[ "$(desk_events)" = 0 ] || x11_fail "the desktop window got $(desk_events) events in all"
xdotool key x
sleep 1
xdotool type --delay 50 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password ends it with 0" || x11_fail "after the password: $X11_STATUS"
x11_finish
