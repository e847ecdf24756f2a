# The display scale on a real server: PELORIN_SCALE=auto takes Xft.dpi from
# the root's resources (192 dpi: scale 2, the ball 128 pixels across; 96 or
# none: scale 1), a number overrides it; at scale 2 the kept desktop is the
# screen to the device pixel, the pixels left over at the right and bottom
# are black, and the mouse rule counts logical pixels.
source "$(dirname "$0")/lib.sh"
x11_setup 1281x961
x11_settings 1 1002 0 0
command -v xrdb >/dev/null || { echo "FAIL: xrdb is missing (x11-xserver-utils)"; exit 1; }
# A desktop with detail in every device pixel.
xsetroot -mod 2 2 -fg '#ff0000' -bg '#0000ff'
x11_shot "$X11_WORK/desktop.png"

# The box "W H X Y" of what differs between two shots inside the first
# 1280 x 960 pixels (a scale-2 screen's whole logical pixels).
changed_box() {
    convert "$1" "$2" -crop 1280x960+0+0 +repage -compose difference -composite -threshold 0 \
        -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null
}

# Runs the saver with the given settings until a shot shows the whole ball
# (BALL x BALL pixels, the only change from the desktop) or five shots did not.
check_ball() {
    local label=$1 ball=$2 i box w h
    shift 2
    x11_start_saver "$@"
    if ! x11_wait_saver_shown; then
        x11_fail "$label: no saver window"
        return
    fi
    for i in 1 2 3 4 5; do
        x11_shot "$X11_WORK/shot.png"
        box=$(changed_box "$X11_WORK/desktop.png" "$X11_WORK/shot.png")
        read -r w h _ <<<"$box"
        [ "$w" = "$ball" ] && [ "$h" = "$ball" ] && break
        x11_wait_frames 1
    done
    [ "$w" = "$ball" ] && [ "$h" = "$ball" ] && x11_pass "$label: the ball is $ball pixels across" ||
        x11_fail "$label: the changed area is '$box', not a $ball-pixel ball"
    [ -s "$X11_WORK/saver.err" ] && x11_fail "$label: the saver said: $(cat "$X11_WORK/saver.err")"
}

end_saver() {
    xdotool key space
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "$1: after a key: $X11_STATUS"
}

echo 'Xft.dpi: 192' | xrdb -nocpp -merge
check_ball "Xft.dpi 192, auto" 128 PELORIN_SCALE=auto
# Everything outside the ball is the desktop, but for the left-over column
# and row, which are black.
convert "$X11_WORK/desktop.png" "$X11_WORK/shot.png" -crop 1280x960+0+0 +repage -compose difference \
    -composite -threshold 0 "$X11_WORK/diff.png"
differ=$(convert "$X11_WORK/diff.png" -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$differ" -gt 8000 ] && [ "$differ" -le 16384 ] && x11_pass "the desktop is kept but for the ball ($differ pixels)" ||
    x11_fail "$differ pixels differ from the desktop"
column=$(convert "$X11_WORK/shot.png" -crop 1x961+1280+0 +repage -format '%[fx:maxima]' info:)
row=$(convert "$X11_WORK/shot.png" -crop 1281x1+0+960 +repage -format '%[fx:maxima]' info:)
[ "$column$row" = 00 ] && x11_pass "the left-over column and row are black" ||
    x11_fail "the left-over column and row are not black ($column, $row)"

# The mouse rule at scale 2: 6 device pixels are 3 logical, 8 are 4. The
# program folds moves that wait together, so each is taken, three frames
# drawn after it, before the next.
xdotool mousemove 600 400
x11_wait_frames || x11_fail "no frames after the first move"
xdotool mousemove 606 400
x11_wait_frames || x11_fail "no frames after the second move"
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "a move of 6 device pixels keeps the saver" ||
    x11_fail "a move of 6 device pixels ended the saver"
xdotool mousemove 608 400
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "a move of 8 device pixels ends it" || x11_fail "after 8 pixels: $X11_STATUS"

check_ball "Xft.dpi 192, scale 3 asked for" 192 PELORIN_SCALE=3
end_saver "scale 3"

echo 'Xft.dpi: 96' | xrdb -nocpp -merge
check_ball "Xft.dpi 96, auto" 64
end_saver "96 dpi"

# Without Xft.dpi, RandR's sizes decide; Xvfb's monitor has none, so 1.
xrdb -remove
check_ball "no Xft.dpi, auto" 64 PELORIN_SCALE=auto
end_saver "no resources"
x11_finish
