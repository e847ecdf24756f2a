# Two monitors as Xinerama gives them: Xephyr with +xinerama and two
# -screens inside an Xvfb (whose RandR names only the first screen): one
# program each, and the prompt wholly inside the monitor under the pointer.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
command -v Xephyr >/dev/null || { echo "SKIP: Xephyr is missing (xserver-xephyr)"; exit $X11_SKIP; }
x11_setup 3840x1080
fifo="$X11_WORK/xephyr-fd"
mkfifo "$fifo"
Xephyr -displayfd 9 -screen 1920x1080 -screen 1920x1080 +xinerama -nolisten tcp -noreset 9>"$fifo" \
    >"$X11_WORK/xephyr.log" 2>&1 &
X11_PIDS+=($!)
n=""
read -r -t 10 n <"$fifo" || true
[ -n "$n" ] || { echo "SKIP: Xephyr did not start"; cat "$X11_WORK/xephyr.log"; exit $X11_SKIP; }
export DISPLAY=":$n"
x11_log "Xephyr on $DISPLAY"
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
mon_wait_programs 2 10 && x11_pass "two programs on Xinerama's two screens" ||
    { x11_fail "programs: $(mon_programs); traces: '$(mon_trace 0)' / '$(mon_trace 1)'"; x11_finish; }
for m in 0 1; do
    xdotool mousemove $((m * 1920 + 960)) 540
    xdotool key a
    if mon_prompt_within "$m" 5; then
        p=$(mon_prompt "$m")
        mon_inside "$p" 1920 1080 && [ -z "$(mon_prompt $((1 - m)))" ] &&
            x11_pass "pointer on screen $m: the one prompt, inside it ($p)" ||
            x11_fail "pointer on screen $m: the prompt at $p, the other's '$(mon_prompt $((1 - m)))'"
    else
        x11_fail "pointer on screen $m: no prompt"
    fi
    xdotool key Escape
    x11_wait_until 3 mon_prompt_gone "$m"
done
xdotool key a
mon_prompt_within 1 5 || x11_fail "no prompt for the password"
xdotool type --delay 30 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password ends all with 0" || x11_fail "at the end: $X11_STATUS"
x11_finish
