# The saver's window: one override-redirect window over the whole screen
# (the keeper's cover, which shows what the program draws),
# black but for the ball's block, which moves, and back on top when another
# client's window comes up; a second /s leaves at once; SIGTERM ends the
# saver with status 0.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 0
x11_build_probe

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }

w=$(x11_saver_window)
info=$(xwininfo -id "$w")
geometry=$(echo "$info" | awk '/-geometry/ { print $2 }')
[ "$geometry" = "800x600+0+0" ] && x11_pass "covers the screen ($geometry)" ||
    x11_fail "saver window geometry $geometry, not 800x600+0+0"
echo "$info" | grep -q "Override Redirect State: yes" && x11_pass "override-redirect" ||
    x11_fail "the saver window is managed"
# The saver shows in the keeper's cover, the only window Pelorin has on the
# screen (in the composite overlay, which xwininfo does not list, where the
# server offers it).
[ "$(x11_cover_window)" = "$w" ] && [ -z "$(x11_windows_but_cover)" ] && x11_pass "one window, the cover" ||
    x11_fail "the cover $(x11_cover_window), the saver $w, other windows: $(x11_windows_but_cover)"

x11_check_ball_moves "the saver window"

# Another client's window, mapped over the saver, goes back under it.
x11_probe_window window 300 200
# Frames drawn after the window mapped: the keeper has seen it.
x11_wait_frames || x11_fail "no frames after the window came"
x11_shot "$X11_WORK/c.png"
grey=$(convert "$X11_WORK/c.png" -crop 300x200+0+0 -fill white -opaque '#808080' -fill black +opaque white \
    -format '%[fx:int(100*mean)]' info:)
[ "$grey" -lt 5 ] && x11_pass "stays above another client's new window" ||
    x11_fail "another client's window shows over the saver ($grey % of it)"

start=$(date +%s%N)
timeout 10 "$X11_SCR" /s 2>/dev/null
second=$?
ms=$((($(date +%s%N) - start) / 1000000))
[ "$second" = 0 ] && [ "$ms" -lt 3000 ] && x11_pass "a second /s ends at once with 0 (${ms} ms)" ||
    x11_fail "a second /s: status $second after ${ms} ms"
kill -0 "$X11_SAVER" 2>/dev/null && [ -n "$(x11_saver_window)" ] && x11_pass "the first saver goes on" ||
    x11_fail "the first saver is gone"

kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"
[ -z "$(x11_saver_window)" ] && x11_pass "its window is gone" || x11_fail "a saver window is left"
x11_finish
