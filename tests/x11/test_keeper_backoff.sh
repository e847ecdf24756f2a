# A protected saver whose drawing process dies at once every time (a real
# fault: its first image put on the server writes through a null pointer)
# keeps the screen covered, black and locked: the desktop window behind it
# gets no key or click, the restarts back off (1 s, 2 s, 4 s ...) and are
# said, and SIGTERM still ends it with 0, the cover gone.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
[ -f "${PELORIN_CRASH_AT_PUT:-}" ] || { echo "FAIL: PELORIN_CRASH_AT_PUT names no library"; exit 1; }
x11_build_probe
x11_settings 0 1002 0 1
xsetroot -solid '#ff00ff'
x11_start_desk 640 480

x11_start_saver LD_PRELOAD="$PELORIN_CRASH_AT_PUT"
# Typing starts once the screen is held: the keeper gives its cover the
# focus after it has both grabs.
x11_wait_until 5 x11_focus_is_not "$X11_DESK" || { x11_fail "the desktop window keeps the focus"; x11_finish; }
# Eight seconds of keys and clicks while it dies and starts again; the
# deaths are counted over that time, so it is slept.
for i in $(seq 16); do
    xdotool key a Return
    xdotool mousemove $((i * 30)) 200 click 1
    sleep 0.5
done
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the saver still runs" || { x11_fail "the saver ended"; x11_finish; }
# A key forged to the desktop window, logged, comes behind all it got.
x11_desk_synced
[ "$(x11_desk_events)" = 0 ] && x11_pass "the desktop window gets no key or click" ||
    x11_fail "the desktop window got $(x11_desk_events) events"
"$X11_PROBE" try-grab >/dev/null && x11_fail "the keyboard is free" || x11_pass "the keyboard stays held"
deaths=$(grep -c "killed by SIGSEGV; the screen stays locked" "$X11_WORK/saver.err")
grep -q "again in 1 s" "$X11_WORK/saver.err" && grep -q "again in 2 s" "$X11_WORK/saver.err" &&
    grep -q "again in 4 s" "$X11_WORK/saver.err" && [ "$deaths" -ge 3 ] && [ "$deaths" -le 5 ] &&
    x11_pass "restarts back off ($deaths deaths in 8 s)" || x11_fail "$deaths deaths in 8 s, not 1 + 2 + 4 s apart"
x11_shot "$X11_WORK/shot.png"
black=$(convert "$X11_WORK/shot.png" -fill white +opaque black -fill black -opaque black -negate \
    -format '%[fx:int(w*h*mean)]' info:)
[ "$black" = $((640 * 480)) ] && x11_pass "the screen is black" || x11_fail "only $black pixels are black"

kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 10
[ "$X11_STATUS" = 0 ] && x11_pass "SIGTERM ends it with 0" || x11_fail "after SIGTERM: $X11_STATUS"
xwininfo -root -children | grep -q '"Pelorin")' && x11_fail "a window of the saver is left" ||
    x11_pass "the cover is gone"
x11_finish
