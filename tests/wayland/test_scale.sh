# The scale of each output: beside an output at scale 1, one of 640x480
# device pixels at scale 2 (320x240 in the compositor's) is covered whole
# by its program, whose ball is 128 device pixels across there, and 64 on
# the other. The mouse rule counts the program's pixels, the compositor's
# there: a move of 3 keeps the saver, 4 end it.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480@2
wl_settings 0 1002 0 0

# True when a shot of OUTPUT shows the whole ball, BALL pixels across and
# nothing else lit.
whole_ball() {
    wl_shot "$1" "$WL_WORK/shot.png" || return 1
    box=$(wl_nonblack_box "$WL_WORK/shot.png")
    read -r w h _ <<<"$box"
    [ "$w" = "$2" ] && [ "$h" = "$2" ]
}

wl_cursor set 740 100  # on the scale-2 output
wl_start_saver
wl_wait_programs 2 20 || { wl_fail "two programs did not show their savers"; wl_finish; }
# The trace is in device pixels: each saver covers its whole output.
for n in 0 1; do
    wl_trace "$n" | grep -q '^saver 640x480+0+0$' || wl_fail "program $n's saver: $(wl_trace "$n" | xargs)"
done
wl_shot HEADLESS-2 "$WL_WORK/two.png" && [ "$(wl_image_size "$WL_WORK/two.png")" = "640 480" ] ||
    wl_fail "the scale-2 output is not 640x480 device pixels"
for case in "HEADLESS-1 64" "HEADLESS-2 128"; do
    read -r o ball <<<"$case"
    wl_wait_until 10 whole_ball "$o" "$ball" && wl_pass "$o: the ball is $ball pixels across" ||
        wl_fail "$o: the lit area is '$box', not a $ball-pixel ball"
done
# As in test_input_ends: 3 pixels from both the pointer's entry and its
# first move, then 4 from both.
wl_cursor move 1 0
sleep 0.4  # the rule reads the pointer when it handles the move
wl_cursor move 1 1
! wl_wait_until 1 eval '! kill -0 "$WL_SAVER" 2>/dev/null' && wl_pass "at scale 2 a 3-pixel move keeps it" ||
    wl_fail "at scale 2 a 3-pixel move ended it"
wl_cursor move 1 1
wl_wait_exit "$WL_SAVER" 5
[ "$WL_STATUS" = 0 ] && wl_pass "and a 4-pixel move ends it with 0" || wl_fail "after a 4-pixel move: $WL_STATUS"
wl_finish
