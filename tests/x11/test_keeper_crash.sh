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

x11_start_desk 640 480
desk=$X11_DESK
desk_events() { x11_desk_events; }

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
    xdotool key x Return
    xdotool click 1
}

# True when a saver other than the one of pid DRAWER shows.
new_saver() {
    local now
    now=$(x11_drawer)
    [ "$now" != "$1" ] && [ "$now" != "$X11_SAVER" ] && [ -n "$(x11_saver_window)" ]
}

for signal in SEGV ABRT KILL; do
    drawer=$(x11_drawer)
    kill -"$signal" "$drawer"
    x11_wait_until 1 x11_gone "$drawer"
    attack
    # A key forged to the desktop window, logged, comes behind all it got.
    x11_desk_synced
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
    x11_wait_until 10 new_saver "$drawer" && x11_wait_saver_shown && x11_pass "SIG$signal: a new saver came up" ||
        x11_fail "SIG$signal: no new saver"
done
grep -q "starting it again in 1 s" "$X11_WORK/saver.err" && grep -q "starting it again in 2 s" "$X11_WORK/saver.err" &&
    grep -q "starting it again in 4 s" "$X11_WORK/saver.err" && x11_pass "the restarts back off, said on standard error" ||
    x11_fail "no back-off said"

# The new saver asks for the password on the next key, and takes it.
x11_desk_synced
[ "$(desk_events)" = 0 ] || x11_fail "the desktop window got $(desk_events) events in all"
x11_unlock_abc
x11_finish
