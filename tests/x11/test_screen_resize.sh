# When the screen changes size under the running saver (RandR), the saver
# window covers the new screen and the animation goes on inside it.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 0
# A grey desktop shows through wherever the saver fails to cover the screen.
xsetroot -solid '#808080'

screen_size() { xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }'; }

# Xvfb keeps its frame buffer size unless the output is scaled first; then
# the screen can take any size up to the one it started with.
resize_screen() {
    xrandr --output screen --scale 0.5x0.5 >/dev/null 2>&1
    xrandr --fb "$1" >/dev/null 2>&1
    [ "$(screen_size)" = "$1" ]
}

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
if ! resize_screen 700x500; then
    echo "SKIP: this X server does not change its screen size ($(screen_size))"
    exit $X11_SKIP
fi

ball_drawn() {
    local w
    x11_shot "$X11_WORK/lit.png"
    read -r w _ <<<"$(x11_nonblack_box "$X11_WORK/lit.png")"
    [ -n "$w" ] && [ "$w" -gt 8 ]
}

check_covered() {
    local size=$1 w geometry box
    covering() { w=$(x11_saver_window) && [ -n "$w" ] && x11_covers_root "$w"; }
    x11_wait_until 5 covering
    kill -0 "$X11_SAVER" 2>/dev/null || { x11_fail "$size: the saver ended"; return; }
    w=$(x11_saver_window)
    geometry=$(xwininfo -id "$w" | awk '/-geometry/ { print $2 }')
    x11_covers_root "$w" && x11_pass "covers the $size screen ($geometry)" ||
        x11_fail "on a $size screen the saver window is $geometry"
    # The new screen is black until the program's first frame on it.
    x11_wait_until 5 ball_drawn || x11_fail "$size: no ball drawn on the new screen"
    x11_check_ball_moves "$size"
}

check_covered 700x500
resize_screen 800x600 || x11_fail "the screen did not grow back"
check_covered 800x600

xdotool key a
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "a key still ends it with 0" || x11_fail "after a key: $X11_STATUS"
x11_finish
