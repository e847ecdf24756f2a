# Monitors of two sizes, 1920x1080 and 1280x1024 side by side on a screen
# of 3840x1080: each program's ball stays on its own monitor and what
# neither shows is black; with EraseFlag 1 each monitor shows its own part
# of the desktop as it was, pixel for pixel but for the ball.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
xrandr --setmonitor big 1920/508x1080/286+0+0 none >/dev/null 2>&1 &&
    xrandr --setmonitor small 1280/338x1024/270+1920+0 none >/dev/null 2>&1 ||
    { echo "SKIP: this X server makes no RandR monitors"; exit $X11_SKIP; }
# A desktop whose every column differs, so that a part shown at the wrong
# place shows.
convert -size 1080x3840 gradient:'#ff0000-#0000ff' -rotate -90 "$X11_WORK/desktop-in.png"
display -window root "$X11_WORK/desktop-in.png" 2>/dev/null
x11_shot "$X11_WORK/desktop.png"

# The maximum of a crop W H X Y of an image: 0 where all is black.
max_of() { convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info: 2>/dev/null; }
crop_to() { convert "$1" -crop "$2" +repage "$3"; }

x11_settings 0 1002 0 0
x11_start_saver
mon_wait_programs 2 10 || { x11_fail "two programs did not start"; x11_finish; }
strip_lit=0 ball_big=0 ball_small=0
for i in $(seq 16); do
    x11_shot "$X11_WORK/s.png"
    [ "$(max_of "$X11_WORK/s.png" 640x1080+3200+0)" = 0 ] && [ "$(max_of "$X11_WORK/s.png" 1280x56+1920+1024)" = 0 ] ||
        strip_lit=$((strip_lit + 1))
    [ "$(max_of "$X11_WORK/s.png" 1920x1080+0+0)" != 0 ] && ball_big=$((ball_big + 1))
    [ "$(max_of "$X11_WORK/s.png" 1280x1024+1920+0)" != 0 ] && ball_small=$((ball_small + 1))
    sleep 0.5
done
[ "$strip_lit" = 0 ] && x11_pass "over 16 shots the strip outside both monitors stays black" ||
    x11_fail "the strip outside both monitors lit in $strip_lit of 16 shots"
[ "$ball_big" -ge 12 ] && [ "$ball_small" -ge 12 ] && x11_pass "a ball on each monitor ($ball_big, $ball_small of 16)" ||
    x11_fail "balls seen: $ball_big and $ball_small of 16"
xdotool key space
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "after a key: $X11_STATUS"

x11_settings 1 1002 0 0
x11_start_saver
mon_wait_programs 2 10 || { x11_fail "two programs did not start with EraseFlag 1"; x11_finish; }
sleep 0.5
x11_shot "$X11_WORK/kept.png"
for part in 1920x1080+0+0 1280x1024+1920+0; do
    crop_to "$X11_WORK/desktop.png" "$part" "$X11_WORK/d.png"
    crop_to "$X11_WORK/kept.png" "$part" "$X11_WORK/k.png"
    differ=$(x11_diff_pixels "$X11_WORK/d.png" "$X11_WORK/k.png")
    [ "$differ" -gt 100 ] && [ "$differ" -le 4096 ] &&
        x11_pass "monitor $part: its desktop with the ball over it ($differ pixels differ)" ||
        x11_fail "monitor $part: $differ pixels differ from its part of the desktop"
done
[ "$(max_of "$X11_WORK/kept.png" 640x1080+3200+0)" = 0 ] && x11_pass "with EraseFlag 1 too the strip is black" ||
    x11_fail "with EraseFlag 1 the strip shows something"
xdotool key space
x11_wait_exit "$X11_SAVER" 5
x11_finish
