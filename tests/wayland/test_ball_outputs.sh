# One program per output, each drawing its own ball: with a desktop window on
# the first output, an unprotected saver covers both outputs (none of the
# window's colour shows), a ball is on each in most shots, and the two
# outputs' shots differ; a key ends it with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480
wl_start_key_logger 3366cc
wl_settings 0 1002 0 0

wl_start_saver
wl_wait_programs 2 20 || { wl_fail "two programs did not show their savers"; wl_finish; }
balls_one=0 balls_two=0 same=0 seen=0
for i in $(seq 10); do
    wl_shot HEADLESS-1 "$WL_WORK/one.png" && wl_shot HEADLESS-2 "$WL_WORK/two.png" ||
        { wl_fail "grim: $(cat "$WL_WORK/grim.err")"; break; }
    [ "$(wl_colour_percent "$WL_WORK/one.png" 3366cc)" = 0 ] || seen=$((seen + 1))
    [ -n "$(wl_nonblack_box "$WL_WORK/one.png")" ] && balls_one=$((balls_one + 1))
    [ -n "$(wl_nonblack_box "$WL_WORK/two.png")" ] && balls_two=$((balls_two + 1))
    [ "$(wl_diff_pixels "$WL_WORK/one.png" "$WL_WORK/two.png")" = 0 ] && same=$((same + 1))
    sleep 0.2  # shots spread over two seconds of animation
done
[ "$seen" = 0 ] && wl_pass "the desktop window never shows through" ||
    wl_fail "the desktop window's colour showed in $seen of 10 shots"
[ "$balls_one" -ge 8 ] && [ "$balls_two" -ge 8 ] && wl_pass "a ball on each output ($balls_one, $balls_two of 10)" ||
    wl_fail "balls seen: $balls_one and $balls_two of 10"
[ "$same" -le 2 ] && wl_pass "the outputs show balls of their own ($same of 10 shots alike)" ||
    wl_fail "the two outputs' shots were alike in $same of 10"

wl_type -k space
wl_wait_exit "$WL_SAVER" 5
[ "$WL_STATUS" = 0 ] && wl_pass "a key ends it with 0" || wl_fail "after a key: $WL_STATUS"
wl_finish
