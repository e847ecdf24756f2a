# Another X client moves the keeper's cover and the saver's window into an
# unmapped window of its own, destroys the cover, then the saver's window
# over it, unmaps and destroys the composite overlay (where the cover may
# stand), then kills the process that draws (any client may reparent or
# destroy any window; the kill stands for anything that ends it): the screen
# stays covered throughout, the frozen desktop or black, never the live
# desktop, the keyboard stays held, and the saver that comes up again takes
# the password.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_build_attack
x11_settings 0 1002 0 1
x11_store_password_abc
xsetroot -solid '#000080'

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
# The live desktop from now on: magenta, which the frozen one is not.
xsetroot -solid '#ff00ff'

cover_window() { x11_cover_window; }

# Passes when, within a few seconds, a cover is up and no pixel of the live
# desktop shows.
desktop_shown() {
    x11_shot "$X11_WORK/shot.png"
    convert "$X11_WORK/shot.png" -fill black -opaque white -fill white -opaque '#ff00ff' \
        -fill black +opaque white -format '%[fx:int(w*h*mean)]' info:
}
covered() { [ -n "$(cover_window)" ] && [ "$(desktop_shown)" = 0 ]; }
check_covered() {
    local what=$1 shown
    x11_wait_until 5 covered
    shown=$(desktop_shown)
    if [ -n "$(cover_window)" ] && [ "$shown" = 0 ] && ! "$X11_PROBE" try-grab >/dev/null; then
        x11_pass "$what: covered, keyboard held"
    else
        x11_fail "$what: cover '$(cover_window)', ${shown:-?} pixels of the desktop show"
    fi
}

saver=$(x11_saver_window)
# Moves WINDOW into a window of the probe's; back once it has.
hide() {
    "$X11_PROBE" hide-inside "$1" >"$X11_WORK/hide.out" &
    X11_PIDS+=($!)
    x11_wait_until 5 grep -q hidden "$X11_WORK/hide.out" || x11_fail "the probe did not move $1"
}
hide "$(cover_window)"
check_covered "cover moved into another window"
hide "$saver"
check_covered "saver window moved into another window too"
"$X11_ATTACK" on-top "$(cover_window)" && x11_pass "the cover is back in its place, on top" ||
    x11_fail "the cover is not back in its place"
"$X11_PROBE" destroy "$(cover_window)"
check_covered "cover destroyed"
"$X11_PROBE" destroy "$(x11_saver_window)"
check_covered "saver window destroyed too"
"$X11_PROBE" destroy "$(cover_window)"
check_covered "cover destroyed again"
if xdpyinfo -queryExtensions | grep -q Composite; then
    "$X11_ATTACK" overlay unmap
    check_covered "the composite overlay unmapped"
    "$X11_ATTACK" overlay destroy
    check_covered "the composite overlay destroyed"
fi
drawer=$(x11_drawer)
kill -KILL "$drawer"
x11_wait_until 5 x11_gone "$drawer" || x11_fail "the saver did not end"
check_covered "while the saver starts again"

x11_wait_saver_shown && x11_pass "a new saver came up" || x11_fail "no new saver"
x11_unlock_abc
[ -z "$(cover_window)" ] && x11_pass "the cover is gone" || x11_fail "a cover is left"
x11_finish
