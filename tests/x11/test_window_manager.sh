# Configuring under a window manager: the manager draws the frame and the
# caption, shows the program's icon, places and moves the dialog, and clicks
# still hit the controls where the manager put them.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1001 0 0
x11_start_window_manager

# Starts /c; dialog becomes its window once the manager shows it.
open_dialog() {
    x11_start_dialog
    dialog=$X11_DIALOG
}

open_dialog

xprop -id "$dialog" _NET_WM_ICON | grep -q "Icon (32 x 32)" && x11_pass "the program's icon, 32 x 32" ||
    x11_fail "no _NET_WM_ICON"
# Without a caption of its own the window is the client area: 191 x 196 dialog units.
read -r w h <<<"$(xwininfo -id "$dialog" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')"
[ "$h" -lt 380 ] && x11_pass "no second caption (${w}x${h})" || x11_fail "window ${w}x${h}"

# "X Y" of the dialog on the screen.
dialog_place() { xwininfo -id "$dialog" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'; }
dialog_moved() { [ "$(dialog_place)" != "$1" ]; }
placed=$(dialog_place)
xdotool windowmove "$dialog" 300 180
x11_wait_until 5 dialog_moved "$placed" || x11_fail "the dialog did not move from $placed"
read -r ax ay <<<"$(dialog_place)"
# "玉突きバウンド" (105, 40 in dialog units) and OK (145, 140); the 11-point
# face makes a unit 2 pixels wide and 15/8 pixels high.
# The server hands both clicks to the dialog in turn.
xdotool mousemove $((ax + 105 * 2 + 20)) $((ay + 40 * 15 / 8 + 8)) click 1
xdotool mousemove $((ax + 145 * 2 + 30)) $((ay + 140 * 15 / 8 + 12)) click 1
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 1 ] && x11_pass "OK after a move ends it with 1" || x11_fail "status $X11_STATUS"
grep -q "BoundFlag=1002" "$PELORIN_WINDIR/control.ini" && x11_pass "the click after the move chose billiard" ||
    x11_fail "control.ini: $(cat "$PELORIN_WINDIR/control.ini")"

# Escape in the focused dialog cancels it: status 1, nothing written.
before=$(md5sum <"$PELORIN_WINDIR/control.ini")
open_dialog
x11_focus_dialog
xdotool key Escape
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 1 ] && [ "$(md5sum <"$PELORIN_WINDIR/control.ini")" = "$before" ] &&
    x11_pass "Escape ends it with 1 and writes nothing" || x11_fail "after Escape: status $X11_STATUS"

# Another program's window.
x11_probe_window window 200 100
other=$X11_WINDOW

# The focus goes to the other window and comes back: the manager's frame
# shows the change, the client area shows none of it but the focus box
# leaving OK and coming back, and every key works as before.
# True when a new shot of the dialog, into FILE, differs from BEFORE
# (or, with "same", does not).
dialog_shows() {
    import -window "$dialog" "$2"
    local differ
    differ=$(x11_diff_pixels "$X11_WORK/before.png" "$2")
    if [ "$1" = same ]; then [ "$differ" = 0 ]; else [ "$differ" != 0 ]; fi
}
open_dialog
x11_focus_dialog
x11_shot_settled "$dialog" "$X11_WORK/before.png" || x11_fail "the dialog never settled"
xdotool windowactivate --sync "$other" 2>/dev/null
x11_wait_until 5 dialog_shows changed "$X11_WORK/inactive.png" &&
    x11_shot_settled "$dialog" "$X11_WORK/inactive.png" || x11_fail "inactive, the dialog did not change"
xdotool windowactivate --sync "$dialog" 2>/dev/null
x11_wait_until 5 dialog_shows same "$X11_WORK/after.png"
# What changed while inactive, as "W H X Y"; OK (145, 140 in dialog units)
# starts at 290, 262 in pixels.
read -r cw ch cx cy <<<"$(convert "$X11_WORK/before.png" "$X11_WORK/inactive.png" -compose difference \
    -composite -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null)"
[ -n "$cx" ] && [ "${cx#+}" -ge 285 ] && [ "${cy#+}" -ge 255 ] &&
    x11_pass "inactive, only the focus box on OK goes (${cw}x${ch}$cx$cy)" ||
    x11_fail "inactive, the client area changed at ${cw}x${ch}$cx$cy"
differ=$(x11_diff_pixels "$X11_WORK/before.png" "$X11_WORK/after.png")
[ "$differ" = 0 ] && x11_pass "active again, the client area is as before" ||
    x11_fail "active again, $differ pixels of the client area differ"
xdotool key Escape
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 1 ] && x11_pass "active again, Escape ends it" || x11_fail "after Escape: $X11_STATUS"

# /c belongs to the window that was active: the dialog is transient for it.
xdotool windowactivate --sync "$other" 2>/dev/null
open_dialog
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR | awk '{ print $NF }')
[ -n "$other" ] && [ "$((transient))" = "$((other))" ] && x11_pass "/c is transient for the active window" ||
    x11_fail "WM_TRANSIENT_FOR '$transient', active window '$other'"
kill "$X11_SAVER"
x11_finish
