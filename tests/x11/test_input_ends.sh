# The user's input reaches the saver through its grabs: a pointer move of 3
# pixels from where the first move left it keeps the saver, 4 end it; a key
# or a mouse button ends it too, always with status 0.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 0 1001 0 0

start() {
    xdotool mousemove 200 200
    x11_start_saver
    x11_wait_saver_shown || { x11_fail "$1: no saver window"; return 1; }
}

expect_end() {
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] && x11_pass "$1 ends it with 0" || x11_fail "after $1: $X11_STATUS"
}

if start pointer; then
    # The program folds moves that wait together: each is taken, frames
    # drawn after it, before the next.
    xdotool mousemove 201 200  # the first move only records where the cursor is
    x11_wait_frames || x11_fail "no frames after the first move"
    xdotool mousemove 203 201  # 2 + 1 pixels away
    x11_wait_frames || x11_fail "no frames after the 3-pixel move"
    kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "a 3-pixel move keeps it" || x11_fail "a 3-pixel move ended it"
    xdotool mousemove 203 202  # 2 + 2 pixels away
    expect_end "a 4-pixel move"
fi

if start key; then
    xdotool key Escape
    expect_end "a key"
fi

if start button; then
    xdotool click 1
    expect_end "a button press"
fi

if start wheel; then
    xdotool click 4 click 5
    x11_wait_frames || x11_fail "no frames after the wheel"
    kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the wheel does nothing" || x11_fail "the wheel ended it"
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
fi
x11_finish
