# xscreensaver starts one copy per monitor (or X screen), each in a window of
# its own, and blanks while a configuration dialog may be open: an embedded
# copy is the saver of its window, not a second saver on the display. Two
# copies on one window, and a saver of its own beside the dialog, still find
# the other as the previous instance and end at once.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 0
x11_build_probe

hosts=()
for at in 0 400; do
    x11_probe_window window 320 240
    h=$X11_WINDOW
    xdotool windowmove "$h" "$at" 0
    hosts+=("$h")
done

# Starts an embedded copy into window $1; its pid goes to the variable named $2.
start_in() {
    XSCREENSAVER_WINDOW="$1" "$X11_SCR" /s >>"$X11_WORK/saver.out" 2>>"$X11_WORK/saver.err" &
    X11_PIDS+=($!)
    printf -v "$2" '%s' $!
}
# Whether window $1 shows a ball of the saver's within 3 seconds (it starts grey).
ball_in() {
    local bw bh
    import -window "$1" "$X11_WORK/host.png"
    read -r bw bh _ <<<"$(x11_nonblack_box "$X11_WORK/host.png")"
    [ -n "$bw" ] && [ "$bw" -le 192 ] && [ "$bh" -le 192 ]
}
draws_in() { x11_wait_until 3 ball_in "$1"; }

start_in "${hosts[0]}" first
start_in "${hosts[1]}" second
# Drawing, each has passed the check for a previous instance.
draws_in "${hosts[0]}" && draws_in "${hosts[1]}" && kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null &&
    x11_pass "two copies, one in each window, both run" || x11_fail "two windows: a copy ended or does not draw"

# A second copy for a window that has one is the previous instance's.
start_in "${hosts[0]}" again
x11_wait_exit "$again" 5
[ "$X11_STATUS" = 0 ] && x11_pass "a second copy for the same window ends at once with 0" ||
    x11_fail "a second copy for the same window: $X11_STATUS"
kill -TERM "$first" "$second" 2>/dev/null
x11_wait_exit "$first" 5
x11_wait_exit "$second" 5

# Beside an open configuration dialog (at 16, 16: clear of the second window).
"$X11_SCR" /c >>"$X11_WORK/saver.out" 2>>"$X11_WORK/saver.err" &
config=$!
X11_PIDS+=("$config")
x11_wait_until 3 x11_dialog_shown || x11_fail "no configuration dialog"
start_in "${hosts[1]}" beside
# The window still shows the last copy's frame: frames drawn now are this one's.
x11_wait_frames 2 && draws_in "${hosts[1]}" && kill -0 "$beside" 2>/dev/null && kill -0 "$config" 2>/dev/null &&
    x11_pass "an embedded copy runs beside an open /c" || x11_fail "beside /c, the embedded copy ended or does not draw"
kill -TERM "$beside" 2>/dev/null
x11_wait_exit "$beside" 5

# Outside xscreensaver the rule stays: a saver of its own beside /c ends at once.
"$X11_SCR" /s >>"$X11_WORK/saver.out" 2>>"$X11_WORK/saver.err" &
plain=$!
X11_PIDS+=("$plain")
x11_wait_exit "$plain" 5
[ "$X11_STATUS" = 0 ] && [ -z "$(x11_saver_window)" ] && x11_pass "/s beside /c still ends at once with 0" ||
    x11_fail "/s beside /c: $X11_STATUS"
kill "$config"
x11_finish
