# The keeper alone, with a stand-in for the program (tests/tools/link_child.cpp)
# that fills the screen image with one colour: the child gets no display,
# the keeper's translated input, the screen image and the snapshot; what it
# presents reaches the screen, and an exposure is repaired from the image
# while the child is stopped; its pointer shapes, warps and beeps are the
# keeper's to show; a larger screen brings a new image; a child that stops
# answering is killed and replaced while protected, and ends an
# unprotected keeper as a crash does; only a child that said it released
# ends a protected keeper with 0.
source "$(dirname "$0")/lib.sh"
[ -x "${PELORIN_LINK_CHILD:-}" ] && [ -x "${PELORIN_KEEPER_EXE:-}" ] ||
    { echo "FAIL: PELORIN_LINK_CHILD and PELORIN_KEEPER_EXE name no programs"; exit 1; }
x11_setup 1024x768
x11_build_probe
# Xvfb changes its size only once its output is scaled, and only up to the
# size it started with.
resize_screen() {
    xrandr --output screen --scale 0.5x0.5 >/dev/null 2>&1
    xrandr --fb "$1" >/dev/null 2>&1
    [ "$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }')" = "$1" ]
}
resize_screen 640x480 || { echo "SKIP: this X server does not change its screen size"; exit $X11_SKIP; }
xsetroot -solid '#00ff00'

# keeper PROTECTED: the keeper and its stand-in child, painting #336699.
start_keeper() {
    x11_settings 0 1002 0 "$1"
    "$PELORIN_KEEPER_EXE" "$PELORIN_LINK_CHILD" ScreenSaver.Pelorin PWProtected control.ini link_child 336699 \
        >"$X11_WORK/child.out" 2>"$X11_WORK/saver.err" &
    X11_SAVER=$!
    X11_PIDS+=("$X11_SAVER")
    # Started once it has its image and has presented it.
    x11_wait_until 5 child_said '^screen' && x11_wait_until 5 child_covers
}
child_said() { grep -q "$1" "$X11_WORK/child.out"; }
# The number of pixels of the screen that are not the child's colour.
others() {
    x11_shot "$X11_WORK/shot.png"
    convert "$X11_WORK/shot.png" -fill white -opaque black -fill black -opaque '#336699' -fill white +opaque black \
        -format '%[fx:int(w*h*mean)]' info:
}
child_covers() { [ "$(others)" = 0 ]; }
cursor_is() { [ "$("$X11_PROBE" cursor)" = "$1" ]; }
cursor_other() { local c; c=$("$X11_PROBE" cursor) && [ "$c" != "$arrow" ] && [ "$c" != hidden ]; }
pointer_at() { xdotool getmouselocation | grep -q "^x:$1 y:$2 "; }
# The number of the keeper's children's screens so far is at least N.
screens() { [ "$(grep -c '^screen' "$X11_WORK/child.out")" -ge "$1" ]; }

start_keeper 1
child_said '^display none wayland none' && x11_pass "the child has no display" ||
    x11_fail "the child's environment: $(head -1 "$X11_WORK/child.out")"
child_said '^screen 640 480 snapshot 640 480' && child_said '^snapshot-pixel 00ff00' &&
    x11_pass "the child gets the screen image and the desktop as pixels" ||
    x11_fail "what the child got: $(grep -E '^(screen|snapshot)' "$X11_WORK/child.out")"
[ "$(others)" = 0 ] && x11_pass "what the child presents covers the screen" ||
    x11_fail "$(others) pixels are not the child's"

xdotool key a
xdotool mousemove 50 60 click 1
x11_wait_until 3 child_said '^button up 0 50 60$'
child_said '^key 65 a$' && child_said '^button down 0 50 60$' && child_said '^button up 0 50 60$' &&
    x11_pass "keys and clicks reach the child translated" || x11_fail "the child heard: $(tail -5 "$X11_WORK/child.out")"

arrow=$("$X11_PROBE" cursor arrow)
xdotool key A
x11_wait_until 3 cursor_is "$arrow" && x11_pass "the child's arrow shows" || x11_fail "not the arrow: $("$X11_PROBE" cursor)"
xdotool key I
x11_wait_until 3 cursor_other
ibeam=$("$X11_PROBE" cursor)
[ "$ibeam" != "$arrow" ] && [ "$ibeam" != hidden ] && x11_pass "the child's I-beam shows" || x11_fail "the I-beam: $ibeam"
xdotool key H
x11_wait_until 3 cursor_is hidden && x11_pass "the pointer hides" || x11_fail "shown: $("$X11_PROBE" cursor)"
xdotool key W
x11_wait_until 3 pointer_at 10 20 && x11_pass "the child's warp moves the pointer" ||
    x11_fail "the pointer is at $(xdotool getmouselocation)"
"$X11_PROBE" bells 5 >"$X11_WORK/bells" &
bells=$!
x11_wait_until 3 grep -q listening "$X11_WORK/bells"
xdotool key B
x11_wait_until 3 grep -q rang "$X11_WORK/bells" && x11_pass "the child's beep rings" || x11_fail "bells: $(cat "$X11_WORK/bells")"
kill "$bells"

# Another client's window over the cover while the child is stopped: the
# cover comes back on top and its exposure is repaired from the image.
child=$(pgrep -P "$X11_SAVER" | head -1)
kill -STOP "$child"
x11_probe_window coloured-window ff0000 300 300
intruder=$X11_WINDOW_PID
x11_wait_until 3 child_covers && x11_pass "an exposure is repaired while the child is stopped" ||
    x11_fail "$(others) pixels are not the child's while it is stopped"
kill "$intruder"
kill -CONT "$child"

resize_screen 1024x768
x11_wait_until 3 child_said '^screen 1024 768' && x11_wait_until 3 child_covers
child_said '^screen 1024 768 snapshot 640 480' && [ "$(others)" = 0 ] &&
    x11_pass "a larger screen brings a larger image" ||
    x11_fail "after the screen grew: $(grep '^screen' "$X11_WORK/child.out" | tail -1), $(others) other pixels"

kill -STOP "$child"
x11_wait_until 8 grep -q "stopped answering" "$X11_WORK/saver.err"
grep -q "the saver stopped answering" "$X11_WORK/saver.err" && x11_pass "a stopped child is noticed" ||
    x11_fail "a stopped child went unnoticed for 8 s"
x11_wait_until 4 screens 3 && x11_wait_until 3 child_covers
next=$(pgrep -P "$X11_SAVER" | head -1)
[ -n "$next" ] && [ "$next" != "$child" ] && ! kill -0 "$child" 2>/dev/null && [ "$(others)" = 0 ] &&
    x11_pass "a new child replaces it and presents" || x11_fail "no new child after the stopped one ($next)"
xdotool key Z
x11_wait_until 3 grep -q "status 0, not unlocked" "$X11_WORK/saver.err"
kill -0 "$X11_SAVER" 2>/dev/null && grep -q "ended with status 0, not unlocked" "$X11_WORK/saver.err" &&
    x11_pass "a child that ends with 0 without saying it released unlocks nothing" ||
    x11_fail "after a child ended with 0 unreleased: $(tail -1 "$X11_WORK/saver.err")"
x11_wait_until 4 screens 4 && x11_wait_until 3 child_covers
# Released after a flood of presents, and the end at once: heard all the same.
xdotool key F
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "a child that says it released ends the keeper with 0, after 500 presents" ||
    x11_fail "the keeper: $X11_STATUS, $(tail -1 "$X11_WORK/saver.err")"

start_keeper 0
xdotool key M
x11_wait_exit "$X11_SAVER" 8
[ "$X11_STATUS" = 137 ] && grep -q "stopped answering" "$X11_WORK/saver.err" &&
    x11_pass "unprotected, a child that stopped answering ends the keeper as a kill does" ||
    x11_fail "unprotected, after the child hung: $X11_STATUS"
x11_finish
