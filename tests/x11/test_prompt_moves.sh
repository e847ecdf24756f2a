# Without a window manager the platform draws the prompt's caption: a drag
# on it moves a grey outline over the running saver and the prompt on
# release, the place it leaves shows
# the saver again, the ball goes on, and a click on the system-menu box
# opens the system menu above the prompt.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1

geometry() { x11_geometry_words "$(x11_prompt_window)"; }

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
xdotool key a
x11_wait_other_windows 1 || { echo "FAIL: no prompt after a key"; exit 1; }
prompt=$(x11_other_windows)
x11_wait_frames || x11_fail "no frames with the prompt up"
read -r w h x y <<<"$(geometry "$prompt")"

# The outline's left edge lies over the black saver: every other pixel lit.
outline_shown() {
    x11_shot "$X11_WORK/outline.png"
    edge=$(convert "$X11_WORK/outline.png" -crop "1x$((h - 60))+$((x - 150 + 1))+$((y - 90 + 30))" -fill white \
        +opaque black -format '%[fx:int(100*mean)]' info:)
    [ "$edge" -ge 30 ]
}
cx=$((x + w / 2)) cy=$((y + 10))
xdotool mousemove "$cx" "$cy" mousedown 1
for step in 1 2 3; do
    xdotool mousemove $((cx - 50 * step)) $((cy - 30 * step))
done
# Shown at the last move's place, the outline says the moves were taken.
x11_wait_until 3 outline_shown
read -r w1 h1 x1 y1 <<<"$(geometry "$prompt")"
[ "$x1" = "$x" ] && [ "$y1" = "$y" ] && x11_pass "the prompt stays while its outline moves" ||
    x11_fail "the prompt moved to $x1,$y1 before the release"
[ "$edge" -ge 30 ] && x11_pass "the outline shows over the saver ($edge% of its edge lit)" ||
    x11_fail "no outline over the saver ($edge% of its edge lit)"
xdotool mouseup 1
moved() { [ "$(geometry)" = "$w $h $((x - 150)) $((y - 90))" ]; }
x11_wait_until 3 moved
read -r w2 h2 x2 y2 <<<"$(geometry "$prompt")"
[ "$x2" = $((x - 150)) ] && [ "$y2" = $((y - 90)) ] &&
    x11_pass "a drag on the caption moved the prompt by -150, -90" ||
    x11_fail "the prompt is at $x2,$y2 after a drag from $x,$y by -150, -90"

# Over black, the part of the old place that the prompt left is black but
# for the ball (at most 64 x 64 pixels).
left_w=$((w < 150 ? w : 150))
place_left() {
    x11_shot "$X11_WORK/moved.png"
    lit=$(convert "$X11_WORK/moved.png" -crop "${left_w}x${h}+$((x + w - left_w))+${y}" -fill white +opaque black \
        -format '%[fx:int(w*h*mean)]' info:)
    [ "$lit" -lt 4096 ]
}
x11_wait_until 3 place_left
[ "$lit" -lt 4096 ] && x11_pass "the place the prompt left shows the saver ($lit lit pixels)" ||
    x11_fail "the place the prompt left still shows $lit lit pixels"
x11_wait_frames || x11_fail "no frames behind the moved prompt"
x11_shot "$X11_WORK/later.png"
# Outside the prompt the two shots differ: the ball moved.
convert "$X11_WORK/moved.png" -fill black -draw "rectangle $x2,$y2 $((x2 + w2)),$((y2 + h2))" "$X11_WORK/a.png"
convert "$X11_WORK/later.png" -fill black -draw "rectangle $x2,$y2 $((x2 + w2)),$((y2 + h2))" "$X11_WORK/b.png"
diff=$(x11_diff_pixels "$X11_WORK/a.png" "$X11_WORK/b.png")
[ "$diff" -gt 0 ] && x11_pass "the ball goes on behind the moved prompt ($diff pixels changed)" ||
    x11_fail "nothing moved behind the prompt"

xdotool mousemove $((x2 + 10)) $((y2 + 10)) click 1
if x11_wait_other_windows 2; then
    x11_pass "a click on the box opens the system menu"
else
    x11_fail "no system menu after a click on the box"
fi
xdotool key Escape
x11_wait_other_windows 1 && x11_pass "Escape closes the menu and leaves the prompt" || x11_fail "Escape left $(x11_other_windows | wc -l) windows"
x11_finish
