# One lock over two monitors: wrong passwords typed on each monitor in turn
# still meet the guessing delay, and a program that starts again after a
# crash starts into it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
xrandr --setmonitor left 1920/508x1080/286+0+0 none >/dev/null 2>&1 &&
    xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null 2>&1 ||
    { echo "SKIP: this X server makes no RandR monitors"; exit $X11_SKIP; }
x11_settings 0 1002 0 1
x11_store_password_abc

# One wrong guess on monitor M: the pointer there, a key for the prompt
# (which must come within PATIENCE seconds), a wrong password, the notice
# dismissed.
guess_wrong() {
    local m=$1 patience=$2 i
    xdotool mousemove $((m * 1920 + 960)) 540
    sleep 0.2
    xdotool key a
    mon_prompt_within "$m" "$patience" || { x11_fail "monitor $m: no prompt within $patience s"; x11_finish; }
    xdotool type --delay 20 wrong
    xdotool key Return
    sleep 0.3
    xdotool key Return
    for i in $(seq 30); do [ -z "$(mon_prompt "$m")" ] && break; sleep 0.1; done
}

x11_start_saver
mon_wait_programs 2 10 || { x11_fail "two programs did not start"; x11_finish; }
guess_wrong 0 5
guess_wrong 1 2
guess_wrong 0 2
x11_pass "three wrong guesses, on each monitor in turn"
# The third wrong one holds the prompt away for a second on every monitor.
xdotool mousemove 2880 540
sleep 0.1
xdotool key a
sleep 0.6
[ -z "$(mon_prompt 1)$(mon_prompt 0)" ] && x11_pass "the other monitor meets the delay too" ||
    x11_fail "a prompt at once after three wrong guesses: '$(mon_prompt 0)' / '$(mon_prompt 1)'"
sleep 0.6
guess_wrong 1 3
# Four wrong: 2 s. The program of monitor 0 crashes and starts again into it.
kill -KILL "$(awk 'NR == 1 { print $2 }' "$X11_WORK/shown")"
start=$(date +%s%N)
mon_wait_programs 2 5 || x11_fail "the crashed program did not come back"
xdotool mousemove 960 540
xdotool key a
sleep 0.3
ms=$((($(date +%s%N) - start) / 1000000))
if [ "$ms" -lt 1700 ]; then
    [ -z "$(mon_prompt 0)" ] && x11_pass "a restarted program meets the delay ($ms ms after four wrong)" ||
        x11_fail "the restarted program prompts at once ($ms ms)"
fi
for i in $(seq 50); do
    [ -n "$(mon_prompt 0)" ] && break
    xdotool key a
    sleep 0.2
done
mon_prompt_within 0 1 || x11_fail "no prompt after the delay"
xdotool type --delay 30 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password still unlocks (status 0)" || x11_fail "at the end: $X11_STATUS"
x11_finish
