# A display mode ends quietly. xscreensaver stops one by destroying its window
# and sending SIGTERM at about the same moment; xsecurelock starts one with
# -root, --root or no argument at all, in the window it names; xscreensaver's
# dialog adds -billiard, -black and the like. Each run must draw the ball
# there, end with 0, and write no X error.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_settings 0 1002 0 0

# A host window of the probe's; its id in HOST.
new_host() {
    x11_probe_window window 320 240
    HOST=$X11_WINDOW
}

# True when the host window shows the ball over black.
ball_drawn() {
    local bw
    import -window "$HOST" "$X11_WORK/drawn.png" 2>/dev/null || return 1
    read -r bw _ <<<"$(x11_nonblack_box "$X11_WORK/drawn.png")"
    [ -n "$bw" ] && [ "$bw" -gt 8 ] && [ "$bw" -le 192 ]
}

# Runs the display mode with ARGS in a new host window until it draws.
run_mode() {
    new_host
    env XSCREENSAVER_WINDOW="$HOST" "$X11_SCR" "$@" >"$X11_WORK/saver.out" 2>"$X11_WORK/saver.err" &
    X11_SAVER=$!
    X11_PIDS+=("$X11_SAVER")
    x11_wait_until 5 ball_drawn
}

for args in "-root" "--root" "" "-s -root"; do
    # shellcheck disable=SC2086
    if run_mode $args; then x11_pass "'$args': the ball in the host window"; else x11_fail "'$args': no ball drawn"; fi
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "'$args': after SIGTERM: $X11_STATUS"
    [ -z "$(x11_other_windows)" ] || x11_fail "'$args': a window of its own (the settings dialog?)"
done

# xscreensaver's dialog puts the settings on the command line: they count
# over control.ini's (there the desktop kept, which would show the host's grey).
x11_settings 1 1001 0 0
if run_mode -s -billiard -black; then x11_pass "'-s -billiard -black': over black"; else x11_fail "'-s -black' kept the desktop"; fi
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
x11_settings 0 1002 0 0

errors=0
for round in 1 2 3 4 5 6; do
    run_mode -s || x11_fail "round $round: no ball"
    # The window goes first, the signal a moment later (as xscreensaver 6
    # does), or the other way round. The moments are the test's: slept.
    if ((round % 2)); then
        "$X11_PROBE" destroy "$HOST"
        sleep 0.0$((round * 2))
        kill -TERM "$X11_SAVER" 2>/dev/null # it may have ended already
    else
        kill -TERM "$X11_SAVER"
        "$X11_PROBE" destroy "$HOST"
    fi
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "round $round: status $X11_STATUS"
    if grep -q "X error" "$X11_WORK/saver.err"; then
        errors=$((errors + 1))
        cat "$X11_WORK/saver.err"
    fi
done
[ "$errors" = 0 ] && x11_pass "window destroyed and SIGTERM, six times: no X error" ||
    x11_fail "X errors written in $errors of six ends"
x11_finish
