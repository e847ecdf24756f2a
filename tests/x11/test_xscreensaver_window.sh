# Run by xscreensaver, the saver draws into the window that
# XSCREENSAVER_WINDOW names: no window of its own, no grabs, no input; the
# kept desktop is what that window showed, or xscreensaver's screenshot of the
# desktop when the window carries one; SIGTERM ends it with status 0, and so
# does the end of that window.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_probe_window window 320 240
host=$X11_WINDOW host_client=$X11_WINDOW_PID
x11_shot_settled "$host" "$X11_WORK/host.png"

# True once the saver has drawn into the host: a shot (to drawn.png) differs
# from the host's own grey by more than a few pixels.
drawn_in_host() {
    import -window "$host" "$X11_WORK/drawn.png"
    [ "$(x11_diff_pixels "$X11_WORK/host.png" "$X11_WORK/drawn.png")" -gt 100 ]
}
# True when the host, shot to FILE, is W x H and black but for the ball.
ball_in_host() {
    local gw gh bw bh
    import -window "$host" "$1"
    read -r gw gh <<<"$(identify -format '%w %h' "$1")"
    read -r bw bh _ <<<"$(x11_nonblack_box "$1")"
    [ "$gw$gh" = "$2$3" ] && [ -n "$bw" ] && [ "$bw" -gt 8 ] && [ "$bw" -le 192 ] && [ "$bh" -le 192 ]
}

run_in_host() {
    local erase=$1
    x11_settings "$erase" 1002 0 0
    x11_start_saver XSCREENSAVER_WINDOW="$host"
    # Kept, the desktop shows the ball over it; erased, the ball shows alone.
    local drawn=(drawn_in_host)
    [ "$erase" = 0 ] && drawn=(ball_in_host "$X11_WORK/drawn.png" 320 240)
    if ! x11_wait_until 5 "${drawn[@]}" || ! kill -0 "$X11_SAVER" 2>/dev/null; then
        x11_fail "EraseFlag $erase: the saver ended at once or drew nothing"
        return
    fi
    local windows
    windows=$(xwininfo -root -children | grep -c '^ *0x')
    [ "$windows" = 1 ] && x11_pass "EraseFlag $erase: no window of its own" ||
        x11_fail "EraseFlag $erase: $windows top-level windows"
}

# First with the desktop kept, while the host window still shows its own grey.
run_in_host 1
differ=$(x11_diff_pixels "$X11_WORK/host.png" "$X11_WORK/drawn.png")
[ "$differ" -gt 100 ] && [ "$differ" -le 4096 ] &&
    x11_pass "EraseFlag 1 keeps what the host window showed ($differ pixels differ)" ||
    x11_fail "EraseFlag 1: $differ pixels differ from the host window"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "after SIGTERM: $X11_STATUS"
run_in_host 0
read -r bw bh bx by <<<"$(x11_nonblack_box "$X11_WORK/drawn.png")"
[ -n "$bw" ] && [ "$bw" -gt 8 ] && [ "$bw" -le 192 ] && [ "$bh" -le 192 ] &&
    x11_pass "black but for the ball in the host window (${bw}x${bh})" ||
    x11_fail "lit area in the host window: '${bw}x${bh}'"
"$X11_PROBE" try-grab >/dev/null && x11_pass "no grab held" || x11_fail "the keyboard is grabbed"
# Two moves apart (a saver folds moves that wait together, and the first
# only says where the pointer is), then a key.
xdotool mousemove 10 10
x11_wait_frames 2 || x11_fail "no frames after the first move"
xdotool mousemove 300 300 key a
# It selects no input: frames drawn after say that it went on.
x11_wait_frames || x11_fail "no frames after the input"
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "input does not end it" || x11_fail "input ended it"
# The host window grows: the saver fills it all (its new part would show grey).
xdotool windowsize "$host" 400 300
x11_wait_until 5 ball_in_host "$X11_WORK/grown.png" 400 300
read -r gw gh <<<"$(identify -format '%w %h' "$X11_WORK/grown.png")"
read -r bw bh bx by <<<"$(x11_nonblack_box "$X11_WORK/grown.png")"
[ "$gw$gh" = 400300 ] && [ -n "$bw" ] && [ "$bw" -le 192 ] && [ "$bh" -le 192 ] &&
    x11_pass "follows the host window to 400x300" ||
    x11_fail "after the host window grew to ${gw}x${gh}: lit area '${bw}x${bh}'"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"

x11_start_saver XSCREENSAVER_WINDOW="$host"
# The host still shows the last saver's frame: frames drawn now are this one's.
x11_wait_frames 2 || x11_fail "the saver does not draw in the host"
kill "$host_client"  # its window goes with it
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the host window's end ends it with 0" ||
    x11_fail "after the host window went: $X11_STATUS"
grep -q "X error" "$X11_WORK/saver.err" && x11_fail "errors: $(cat "$X11_WORK/saver.err")"

# How many pixels of quadrant Q (0 to 3, as the probe colours them) of a
# W x H image show the probe's colour for it, in percent.
quadrant_share() {
    local file=$1 w=$2 h=$3 q=$4 colours=("#C00000" "#00C000" "#0000C0" "#C0C000")
    local qw=$((w / 2)) qh=$((h / 2))
    convert "$file" -crop "${qw}x${qh}+$(((q % 2) * qw))+$(((q / 2) * qh))" +repage \
        -fill black +opaque "${colours[q]}" -fill white -opaque "${colours[q]}" \
        -format '%[fx:int(100*mean)]' info:
}

# True when a shot of the host (to kept.png) shows each quadrant's colour
# over 70 % of it; shares says how much.
screenshot_kept() {
    local q a b c d
    import -window "$host" "$X11_WORK/kept.png"
    shares=""
    for q in 0 1 2 3; do shares+="$(quadrant_share "$X11_WORK/kept.png" 320 240 $q) "; done
    read -r a b c d <<<"$shares"
    [ "$a" -ge 70 ] && [ "$b" -ge 70 ] && [ "$c" -ge 70 ] && [ "$d" -ge 70 ]
}

# xscreensaver faded the screen to black (the host window shows its grey)
# and left its screenshot on the window: that is the desktop kept behind
# the ball, scaled to the window when it was taken of a larger screen.
x11_settings 1 1002 0 0
for size in "320 240" "640 480" "320 240 gone"; do
    read -r pw ph gone <<<"$size"
    # shellcheck disable=SC2086
    x11_probe_window window 320 240 "$pw" "$ph" $gone
    host=$X11_WINDOW
    x11_start_saver XSCREENSAVER_WINDOW="$host"
    # Until the saver has painted: the ball drawn, or the screenshot's
    # quadrants.
    if [ -n "$gone" ]; then
        x11_wait_until 3 drawn_in_host
        differ=$(x11_diff_pixels "$X11_WORK/host.png" "$X11_WORK/drawn.png")
        [ "$differ" -le 4096 ] && ! grep -q "X error" "$X11_WORK/saver.err" &&
            x11_pass "a screenshot that is gone: the window's own pixels, no X error" ||
            x11_fail "a screenshot that is gone: $differ pixels differ; $(cat "$X11_WORK/saver.err")"
    else
        x11_wait_until 3 screenshot_kept
        read -r a b c d <<<"$shares"
        [ "$a" -ge 70 ] && [ "$b" -ge 70 ] && [ "$c" -ge 70 ] && [ "$d" -ge 70 ] &&
            x11_pass "a ${pw}x${ph} screenshot kept behind the ball in 320x240 (quadrants $shares%)" ||
            x11_fail "a ${pw}x${ph} screenshot in 320x240: quadrants show $shares%"
    fi
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
done
x11_finish
