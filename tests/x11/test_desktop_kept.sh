# With EraseFlag 1 the saver shows the desktop as it was at the start (a
# pattern painted on the root) with only the ball over it, in each display
# format and with and without shared memory.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 1 1002 0 0
# Red and blue lines: colours that all three display formats hold exactly.
xsetroot -mod 16 16 -fg '#ff0000' -bg '#0000ff'
x11_shot "$X11_WORK/desktop.png"

check_run() {
    local label=$1
    shift
    x11_start_saver "$@"
    if ! x11_wait_saver_shown; then
        x11_fail "$label: no saver window"
        return
    fi
    x11_shot "$X11_WORK/shot.png"
    local differ
    differ=$(x11_diff_pixels "$X11_WORK/desktop.png" "$X11_WORK/shot.png")
    # Only the ball (64 x 64) differs from the desktop.
    if [ "$differ" -gt 100 ] && [ "$differ" -le 4096 ]; then
        x11_pass "$label: the desktop with the ball over it ($differ pixels differ)"
    else
        x11_fail "$label: $differ pixels differ from the desktop"
        cp "$X11_WORK/shot.png" "/tmp/pelorin-desktop-kept-$label.png" 2>/dev/null
    fi
    xdotool key space
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] || x11_fail "$label: after a key: $X11_STATUS"
}

check_run direct
check_run direct-without-shm PELORIN_X11_SHM=0
check_run 256-colours PELORIN_COLORS=256
check_run 16-colours PELORIN_COLORS=16
check_run 256-without-shm PELORIN_COLORS=256 PELORIN_X11_SHM=0

# The desktop itself is back once the saver is gone.
x11_shot "$X11_WORK/after.png"
[ "$(x11_diff_pixels "$X11_WORK/desktop.png" "$X11_WORK/after.png")" = 0 ] &&
    x11_pass "the desktop is as before" || x11_fail "the desktop changed"
x11_finish
