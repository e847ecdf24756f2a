# With EraseFlag 1 the desktop around the ball is the screen as it was when
# the saver covered it, pixel for pixel, in each display format: for the
# first saver, for a cover that another client destroyed, and for the saver
# started after the first died, when the screen shows the black cover and
# only the keeper's copy still holds the desktop; at display scale 1 and 2.
# With EraseFlag 0, black but for the ball, on a cover made anew too.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_settings 1 1002 0 1
x11_probe_window checks 640 480
x11_shot_settled root "$X11_WORK/desktop.png" || { echo "FAIL: the desktop never settled"; exit 1; }

# Passes when a shot of the screen is the desktop but for the ball: fewer
# pixels than the ball's square (64 x 64 at scale 1) differ, and all of them
# inside one. A saver just mapped may not have painted yet on a loaded
# machine: a few shots are taken before it fails.
# A shot now shows that, for a ball of SIDE; differ, bw and bh say what it showed.
ball_alone() {
    local side=$1 shot="$X11_WORK/shot.png"
    x11_shot "$shot"
    differ=$(x11_diff_pixels "$X11_WORK/desktop.png" "$shot")
    compare -fuzz 0 "$X11_WORK/desktop.png" "$shot" -compose src -highlight-color white -lowlight-color black \
        "$X11_WORK/diff.png" 2>/dev/null
    read -r bw bh _ _ <<<"$(x11_nonblack_box "$X11_WORK/diff.png")"
    [ "${differ:-99999}" -gt 0 ] && [ "$differ" -le $((side * side)) ] && [ "${bw:-999}" -le "$side" ] &&
        [ "${bh:-999}" -le "$side" ]
}
only_the_ball() {
    local what=$1 differ bw bh
    if x11_wait_until 3 ball_alone $((64 * $2)); then
        x11_pass "$what: the desktop but for the ball ($differ pixels, ${bw}x${bh})"
    else
        x11_fail "$what: $differ pixels differ, in ${bw:-?}x${bh:-?}"
    fi
}

for run in "16 1" "256 1" "direct 1" "16 2" "256 2" "direct 2"; do
    read -r colours scale <<<"$run"
    x11_start_saver PELORIN_COLORS=$colours PELORIN_SCALE=$scale
    x11_wait_saver_shown || { x11_fail "$colours colours: no saver window"; continue; }
    only_the_ball "$colours colours, scale $scale" "$scale"
    if [ "$run" = "direct 1" ]; then
        # A cover made anew is repaired whole: the rows the saver drew from
        # its image, the others from the snapshot, which the image may not
        # hold.
        "$X11_PROBE" destroy "$(x11_cover_window)"
        sleep 0.5
        only_the_ball "a cover made again" 1
    fi
    first=$(x11_drawer)
    kill -SEGV "$first"
    new_saver() { [ "$(x11_drawer)" != "$first" ] && [ "$(x11_drawer)" != "$X11_SAVER" ] && [ -n "$(x11_saver_window)" ]; }
    x11_wait_until 5 new_saver
    if x11_wait_saver_shown && [ "$(x11_drawer)" != "$first" ]; then
        only_the_ball "$colours colours, scale $scale, started again" "$scale"
    else
        x11_fail "$colours colours: no saver after the first died"
    fi
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "$colours colours: after SIGTERM: $X11_STATUS"
done

# With EraseFlag 0 the screen is black but for the ball, also where the
# image holds nothing (the keeper fills black what the program names
# black), and again on a cover made anew.
only_black_and_ball() {
    local what=$1 try box
    for try in 1 2 3 4 5 6; do
        x11_shot "$X11_WORK/shot.png"
        box=$(x11_nonblack_box "$X11_WORK/shot.png")
        read -r bw bh _ _ <<<"$box"
        if [ "${bw:-999}" -le 64 ] && [ "${bh:-999}" -le 64 ]; then
            x11_pass "$what: black but for the ball (${bw}x${bh})"
            return
        fi
        sleep 0.5
    done
    x11_fail "$what: not black but for the ball: ${bw:-?}x${bh:-?} is not"
}
x11_settings 0 1002 0 1
x11_start_saver
x11_wait_saver_shown || x11_fail "EraseFlag 0: no saver window"
only_black_and_ball "EraseFlag 0"
"$X11_PROBE" destroy "$(x11_cover_window)"
sleep 0.5
only_black_and_ball "EraseFlag 0, a cover made again"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
x11_finish
