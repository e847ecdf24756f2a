# Monitors that come and go while locked (xrandr --setmonitor and
# --delmonitor): a monitor added gets its program, one removed has its
# program closed and shows black; when it held the prompt the lock holds and
# the next key opens the prompt on what remains. A program killed comes back
# on its own monitor.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
xsetroot -solid '#808080'
mon_split left 1920/508x1080/286+0+0 right 1920/508x1080/286+1920+0
x11_settings 0 1002 0 1
x11_store_password_abc

# True when the part W H X Y of the screen is all black.
black_at() {
    x11_shot "$X11_WORK/s.png"
    [ "$(convert "$X11_WORK/s.png" -crop "$1" +repage -format '%[fx:maxima]' info: 2>/dev/null)" = 0 ]
}

# Waits up to 3 s until COUNT programs run.
programs_within() { x11_wait_until 3 mon_programs_are "$1"; }

x11_start_saver
mon_wait_programs 2 10 || { x11_fail "two programs did not start"; x11_finish; }

xrandr --delmonitor right >/dev/null 2>&1
programs_within 1 && x11_pass "a monitor removed: its program closed" || x11_fail "programs: $(mon_programs)"
x11_wait_until 3 black_at 1920x1080+1920+0 && x11_pass "what no monitor shows is black" || x11_fail "the removed monitor's area is not black"

xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null 2>&1
start=$(date +%s%N)
programs_within 2
ms=$((($(date +%s%N) - start) / 1000000))
[ "$(mon_programs)" = 2 ] && [ "$ms" -le 1500 ] && x11_pass "a monitor added: its program in $ms ms" ||
    x11_fail "after a monitor came: $(mon_programs) programs after $ms ms"
# The new monitor's program is the keeper's third: its trace is shown.2.
x11_wait_until 5 mon_saver_shown 2
mon_trace 2 | grep -q '^saver 1920x1080+0+0' && x11_pass "the new program shows its saver on its monitor" ||
    x11_fail "the new program shows '$(mon_trace 2)'"

# The prompt's monitor removed.
xdotool mousemove 2880 540
xdotool key a
mon_prompt_within 2 5 || x11_fail "no prompt on the right monitor"
xrandr --delmonitor right >/dev/null 2>&1
programs_within 1 || x11_fail "the prompt's program stayed"
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the prompt's monitor removed: the lock holds" ||
    { x11_fail "the keeper ended"; x11_finish; }
xdotool key a
mon_prompt_within 0 5 && x11_pass "the next key opens the prompt on what remains" ||
    x11_fail "no prompt on the left monitor: '$(mon_trace 0)'"
xdotool key Escape
x11_wait_until 3 mon_prompt_gone 0 || x11_fail "Escape left the prompt"

# A program killed: the monitor stays covered and it comes back.
xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null 2>&1
programs_within 2 || x11_fail "the right monitor's program did not come again"
# The new program is the keeper's third or later: its trace is shown.N.
right_shown() { local n; for n in 2 3 4 5; do mon_saver_shown "$n" && return 0; done; return 1; }
x11_wait_until 5 right_shown || x11_fail "the right monitor's program shows no saver"
kill -KILL "$(awk 'NR == 1 { print $2 }' "$X11_WORK/shown")"
# Black within the back-off of a second, before the program comes back.
x11_wait_until 1 black_at 1920x1080+0+0 && x11_pass "the killed program's monitor is black, covered" ||
    x11_fail "the killed program's monitor shows something"
kill -0 "$X11_SAVER" 2>/dev/null || x11_fail "the keeper ended with the program"
x11_wait_until 5 mon_saver_shown 0
[ "$(mon_programs)" = 2 ] && mon_trace 0 | grep -q '^saver 1920x1080+0+0' &&
    x11_pass "the killed program comes back on its monitor" || x11_fail "after the kill: $(mon_programs) programs"

xdotool mousemove 960 540 key a
mon_prompt_within 0 5 || x11_fail "no prompt for the password"
xdotool type --delay 30 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password unlocks (status 0)" || x11_fail "at the end: $X11_STATUS"
x11_finish
