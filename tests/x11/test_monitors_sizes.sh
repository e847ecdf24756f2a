# Monitors of two sizes, 1920x1080 and 1280x1024 side by side on a screen
# of 3840x1080: each program's ball stays on its own monitor and what
# neither shows is black; with EraseFlag 1 each monitor shows its own part
# of the desktop as it was, pixel for pixel but for the ball.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
mon_split big 1920/508x1080/286+0+0 small 1280/338x1024/270+1920+0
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
# The maxima of the strips beside the small monitor, of the big monitor and
# of the small one, in one reading of a shot: a 4K shot is slow to read.
parts_max() {
    convert "$1" -write mpr:shot +delete \( mpr:shot -crop 640x1080+3200+0 +repage \) \
        \( mpr:shot -crop 1280x56+1920+1024 +repage \) \( mpr:shot -crop 1920x1080+0+0 +repage \) \
        \( mpr:shot -crop 1280x1024+1920+0 +repage \) -format '%[fx:maxima] ' info: 2>/dev/null
}
for i in $(seq 16); do
    # Uncompressed: written and read fast.
    x11_shot "$X11_WORK/s.miff"
    read -r right below big small <<<"$(parts_max "$X11_WORK/s.miff")"
    [ "$right$below" = 00 ] || strip_lit=$((strip_lit + 1))
    [ "${big:-0}" != 0 ] && ball_big=$((ball_big + 1))
    [ "${small:-0}" != 0 ] && ball_small=$((ball_small + 1))
    x11_wait_frames 2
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
# The pixels of monitor PART that differ from its part of the desktop, in a
# shot (kept.png).
kept_differ() {
    crop_to "$X11_WORK/desktop.png" "$1" "$X11_WORK/d.png"
    crop_to "$X11_WORK/kept.png" "$1" "$X11_WORK/k.png"
    x11_diff_pixels "$X11_WORK/d.png" "$X11_WORK/k.png"
}
ball_over_desktop() { local d; d=$(kept_differ "$1") && [ "$d" -gt 100 ] && [ "$d" -le 4096 ]; }
# Both monitors painted: each its desktop with its ball over it.
both_kept() {
    x11_shot "$X11_WORK/kept.png"
    ball_over_desktop 1920x1080+0+0 && ball_over_desktop 1280x1024+1920+0
}
x11_wait_until 5 both_kept
for part in 1920x1080+0+0 1280x1024+1920+0; do
    differ=$(kept_differ "$part")
    [ "$differ" -gt 100 ] && [ "$differ" -le 4096 ] &&
        x11_pass "monitor $part: its desktop with the ball over it ($differ pixels differ)" ||
        x11_fail "monitor $part: $differ pixels differ from its part of the desktop"
done
[ "$(max_of "$X11_WORK/kept.png" 640x1080+3200+0)" = 0 ] && x11_pass "with EraseFlag 1 too the strip is black" ||
    x11_fail "with EraseFlag 1 the strip shows something"
xdotool key space
x11_wait_exit "$X11_SAVER" 5
x11_finish
