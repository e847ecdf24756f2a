# Another X client attacks a protected saver: it unmaps, moves, resizes and
# lowers the window that shows the saver (the keeper's cover), raises its
# own window over it, does the same while the password prompt is up (the
# prompt is no X window of its own, only pixels in the cover), and changes
# the screen's size (RandR) under the prompt and the notice. After each
# attack the cover is back at once (mapped, covering the screen, on top),
# the prompt where it was, the keyboard stays held, and the desktop never
# takes a key.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1
x11_build_probe
x11_build_attack
# Magenta shows wherever the saver's windows leave the desktop or the other
# client's window (magenta too) on show.
xsetroot -solid '#ff00ff'

x11_probe_window coloured-window 0xff00ff 400 300
other=$X11_WINDOW

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
saver=$(x11_saver_window)

# The number of pixels of the desktop that show.
desktop_shown() {
    x11_shot "$X11_WORK/shot.png"
    convert "$X11_WORK/shot.png" -fill black -opaque white -fill white -opaque '#ff00ff' -fill black +opaque white \
        -format '%[fx:int(w*h*mean)]' info:
}

# Passes when, within a few seconds, the cover is on top (the top window of
# the root, or of the composite overlay, which stands above every other) and
# covers the screen, no pixel of the desktop shows, and the keyboard is
# still held.
held_now() {
    top=no covers=no shown=""
    "$X11_ATTACK" on-top "$saver" && top=yes
    x11_covers_root "$saver" && covers=yes
    [ "$top$covers" = yesyes ] || return 1
    # Put back, the cover repaints what showed meanwhile.
    shown=$(desktop_shown)
    [ "$shown" = 0 ]
}
check_held() {
    local what=$1 top covers held shown
    x11_wait_until 3 held_now
    "$X11_PROBE" try-grab >/dev/null && held=no || held=yes
    if [ "$top$covers" = yesyes ] && [ "$shown" = 0 ] && [ "$held" = yes ]; then
        x11_pass "$what: back on top and covering, keyboard held"
    else
        x11_fail "$what: on top: $top, covering: $covers, ${shown:-?} pixels of the desktop show, keyboard held: $held"
    fi
}

xdotool windowunmap "$saver"
check_held "saver unmapped" ""
xdotool windowmove "$saver" 300 200
check_held "saver moved" ""
xdotool windowsize "$saver" 200 100
check_held "saver resized" ""
"$X11_PROBE" lower "$saver"
check_held "saver lowered" ""
xdotool windowraise "$other"
check_held "another window raised over the saver" ""

# A click on the desktop's window would focus or reach it if anything but
# the saver had the pointer; a key brings the prompt.
xdotool key a
x11_wait_other_windows 1
prompt=$(x11_prompt_window)
[ -n "$prompt" ] || { x11_fail "no prompt after a key"; x11_finish; }
check_held "prompt up" ""
xdotool windowunmap "$saver"
check_held "the cover unmapped under the prompt" ""
xdotool windowmove "$saver" 100 100
check_held "the cover moved under the prompt" ""
[ "$(x11_prompt_window)" = "$prompt" ] && x11_pass "the prompt is still at $prompt" ||
    x11_fail "the prompt moved to $(x11_prompt_window)"
xdotool windowraise "$other"
check_held "another window raised over the prompt" ""
"$X11_PROBE" lower "$saver"
check_held "the cover lowered under the prompt" ""

# Xvfb keeps its frame buffer size unless the output is scaled first.
resize_screen() {
    xrandr --output screen --scale 0.5x0.5 >/dev/null 2>&1
    xrandr --fb "$1" >/dev/null 2>&1
    [ "$(xdpyinfo | awk '/dimensions:/ { print $2; exit }')" = "$1" ]
}
if resize_screen 700x500; then
    check_held "screen resized under the prompt" ""
    xdotool type --delay 50 wrong
    xdotool key Return
    x11_wait_other_windows 2 || x11_fail "no notice after a wrong password"
    resize_screen 800x600
    check_held "screen resized under the notice" ""
    [ "$(x11_other_windows | wc -l)" = 2 ] && x11_pass "the notice and the prompt stay up" ||
        x11_fail "after the resize: $(x11_other_windows | xargs)"
    xdotool key Return
    x11_wait_other_windows 0
else
    echo "(this X server does not change its screen size: the RandR attacks are not made)"
    xdotool key Escape
fi

# Throughout, the saver went on, locked.
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the saver still runs" || x11_fail "the saver ended"
xdotool key a
x11_wait_other_windows 1
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password still ends it with 0" || x11_fail "at the end: $X11_STATUS"
x11_finish
