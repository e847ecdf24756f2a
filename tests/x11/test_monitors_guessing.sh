# One lock over two monitors: wrong passwords typed on each monitor in turn
# still meet the guessing delay, and a program that starts again after a
# crash starts into it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
mon_split left 1920/508x1080/286+0+0 right 1920/508x1080/286+1920+0
x11_settings 0 1002 0 1
x11_store_password_abc

# One wrong guess on monitor M: the pointer there, a key for the prompt
# (which must come within PATIENCE seconds), a wrong password, the notice
# dismissed.
guess_wrong() {
    local m=$1 patience=$2 i
    xdotool mousemove $((m * 1920 + 960)) 540
    if [ "$3" = again ]; then
        mon_key_until_prompt "$m" "$patience"
    else
        xdotool key a
        mon_prompt_within "$m" "$patience"
    fi || { x11_fail "monitor $m: no prompt within $patience s"; x11_finish; }
    xdotool type --delay 20 wrong
    xdotool key Return
    x11_wait_until 3 mon_windows_over_are "$m" 2 || x11_fail "monitor $m: no notice"
    xdotool key Return
    x11_wait_until 3 mon_prompt_gone "$m"
}

x11_start_saver
mon_wait_programs 2 10 || { x11_fail "two programs did not start"; x11_finish; }
guess_wrong 0 5
guess_wrong 1 2
guess_wrong 0 2
x11_pass "three wrong guesses, on each monitor in turn"
# The third wrong one holds the prompt away for a second on every monitor.
xdotool mousemove 2880 540
xdotool key a
# Frames drawn after the key: it has reached the program, which opens no prompt.
x11_wait_frames || x11_fail "no frames after the key"
[ -z "$(mon_prompt 1)$(mon_prompt 0)" ] && x11_pass "the other monitor meets the delay too" ||
    x11_fail "a prompt at once after three wrong guesses: '$(mon_prompt 0)' / '$(mon_prompt 1)'"
guess_wrong 1 3 again
# Four wrong: 2 s. The program of monitor 0 crashes and starts again into it.
kill -KILL "$(awk 'NR == 1 { print $2 }' "$X11_WORK/shown")"
start=$(date +%s%N)
mon_wait_programs 2 5 || x11_fail "the crashed program did not come back"
xdotool mousemove 960 540
xdotool key a
x11_wait_frames || x11_fail "no frames after the key"
ms=$((($(date +%s%N) - start) / 1000000))
if [ "$ms" -lt 1700 ]; then
    [ -z "$(mon_prompt 0)" ] && x11_pass "a restarted program meets the delay ($ms ms after four wrong)" ||
        x11_fail "the restarted program prompts at once ($ms ms)"
fi
mon_key_until_prompt 0 10 || x11_fail "no prompt after the delay"
xdotool type --delay 30 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password still unlocks (status 0)" || x11_fail "at the end: $X11_STATUS"
x11_finish
