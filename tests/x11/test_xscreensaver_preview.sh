# xscreensaver-settings previews a display mode in a small window of its own:
# it starts "pelorin.scr -s --window-id ID" (older settings files give "/s")
# with XSCREENSAVER_WINDOW set. The window options are xscreensaver's, not
# the saver's argument text: the saver runs in the preview, and the ball is
# whole and round in a window of about 440 x 250.
source "$(dirname "$0")/lib.sh"
x11_setup 1024x768
x11_build_probe
x11_probe_window window 440 250
host=$X11_WINDOW

# Lit (not black) pixels of an image.
lit_pixels() { convert "$1" -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:; }

first_frame() {
    local bw
    import -window "$host" "$X11_WORK/frame.png"
    read -r bw _ <<<"$(x11_nonblack_box "$X11_WORK/frame.png")"
    [ -z "$bw" ] || [ "$bw" -le 192 ]
}

for run in "1001 -s --window-id" "1002 /s -window-id" "1002 -s -root"; do
    read -r bound args <<<"$run"
    x11_settings 0 "$bound" 0 0
    extra=("$host")
    [ "${args##* }" = -root ] && extra=()
    XSCREENSAVER_WINDOW="$host" "$X11_SCR" $args "${extra[@]}" >"$X11_WORK/saver.out" 2>"$X11_WORK/saver.err" &
    X11_SAVER=$!
    X11_PIDS+=("$X11_SAVER")
    # The first frame painted (the window starts grey); then, running, it
    # has opened what it would.
    x11_wait_until 5 first_frame
    windows=$(xwininfo -root -children | grep -c '^ *0x')
    if ! kill -0 "$X11_SAVER" 2>/dev/null || [ "$windows" != 1 ]; then
        x11_fail "'$args': ended or opened a window ($windows top-level windows)"
        continue
    fi
    # Every frame shows one ball at most; some show it whole: 64 x 64, round.
    whole=0 bad="" frames=0
    while [ "$frames" -lt 12 ] || { [ "$whole" -lt 3 ] && [ "$frames" -lt 40 ]; }; do
        frames=$((frames + 1))
        import -window "$host" "$X11_WORK/frame.png"
        read -r bw bh bx by <<<"$(x11_nonblack_box "$X11_WORK/frame.png")"
        if [ -n "$bw" ] && { [ "$bw" -gt 64 ] || [ "$bh" -gt 64 ]; }; then bad+="${bw}x${bh} "; fi
        if [ "$bw$bh" = 6464 ]; then
            lit=$(lit_pixels "$X11_WORK/frame.png")
            [ "$lit" -ge 3000 ] && [ "$lit" -le 3400 ] && whole=$((whole + 1)) || bad+="disc of $lit "
        fi
        x11_wait_frames 1
    done
    [ -z "$bad" ] && [ "$whole" -ge 3 ] &&
        x11_pass "'$args' (BoundFlag $bound): the ball in the 440x250 preview, whole in $whole of $frames frames" ||
        x11_fail "'$args' (BoundFlag $bound): whole in $whole frames; wrong: $bad"
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "'$args': status $X11_STATUS after SIGTERM"
done
x11_finish
