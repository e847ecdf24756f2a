# The screen grows while locked (RandR, xrandr --fb 800x600 to 1600x1200):
# no pixel of the desktop shows in the new area in any sample, for the cover
# already covers the largest screen the server can take.
source "$(dirname "$0")/lib.sh"
x11_setup 1600x1200
x11_build_attack
screen_size() { xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }'; }
# With its one output off, Xvfb takes any screen size up to the one it
# started with.
xrandr --output screen --off --fb 800x600 >/dev/null 2>&1
if [ "$(screen_size)" != 800x600 ]; then
    echo "SKIP: this X server does not change its screen size ($(screen_size))"
    exit $X11_SKIP
fi
x11_settings 0 1002 0 1
# The desktop: magenta, which the saver (black but for the ball) never is.
xsetroot -solid '#ff00ff'

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }

"$X11_ATTACK" grow 1600 1200 ff00ff 1 >"$X11_WORK/attack.out"
read -r _ n shown <<<"$(grep grown "$X11_WORK/attack.out")"
x11_log "the desktop in the new area in $shown of $n samples"
[ "${n:-0}" -gt 0 ] && [ "$shown" = 0 ] && x11_pass "no desktop pixel in the new area ($n samples)" ||
    x11_fail "the desktop shows in the new area in ${shown:-?} of ${n:-?} samples"
[ "$(screen_size)" = 1600x1200 ] || x11_fail "the screen is $(screen_size)"

kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"
x11_finish
