# Keys and clicks that another client forges with XSendEvent are not the
# user's: the saver and its prompt ignore them, the right password sent so
# among them, while the same keys typed on the keyboard unlock. Nor is a
# forged change of the screen's size news: the cover and the saver keep
# covering the screen, also while the saver starts again.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_build_attack
# Protected, with the password abc.
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
saver=$(x11_saver_window)

# x brings the prompt, abc and Return would unlock.
# Each check that forged input did nothing waits for frames drawn after it:
# by then the keeper has read it, and would have passed it on.
"$X11_PROBE" send-keys "$saver" "xabc"
x11_wait_frames || x11_fail "no frames after the forged keys"
kill -0 "$X11_SAVER" 2>/dev/null && [ -z "$(x11_prompt_window)" ] &&
    x11_pass "the right password forged to the saver does nothing" ||
    x11_fail "forged keys to the saver: running $(kill -0 "$X11_SAVER" 2>/dev/null && echo yes || echo no), prompt '$(x11_prompt_window)'"
# To the keeper's cover with no event mask the server hands them to the
# keeper itself, which passes real input on to the saver.
cover=$(x11_cover_window)
if [ -n "$cover" ]; then
    "$X11_PROBE" send-keys "$cover" "xabc" owner
    x11_wait_frames || x11_fail "no frames after the keys forged to the keeper"
    kill -0 "$X11_SAVER" 2>/dev/null && [ -z "$(x11_prompt_window)" ] &&
        x11_pass "the right password forged to the keeper does nothing" ||
        x11_fail "forged keys to the keeper: running $(kill -0 "$X11_SAVER" 2>/dev/null && echo yes || echo no), prompt '$(x11_prompt_window)'"
else
    x11_fail "no cover of the keeper"
fi
"$X11_PROBE" send-click "$saver" 300 200
x11_wait_frames || x11_fail "no frames after the forged click"
[ -z "$(x11_prompt_window)" ] && x11_pass "a forged click does nothing" || x11_fail "a forged click brought the prompt"

# The live desktop from now on: magenta.
xsetroot -solid '#ff00ff'
root_size=$(xwininfo -root | awk '/-geometry/ { print $2 }')
cover=$(x11_cover_window)
geometry() { xwininfo -id "$1" 2>/dev/null | awk '/-geometry/ { print $2 }'; }
desktop_shown() {
    x11_shot "$X11_WORK/shot.png"
    convert "$X11_WORK/shot.png" -fill black -opaque white -fill white -opaque '#ff00ff' -fill black +opaque white \
        -format '%[fx:int(w*h*mean)]' info:
}
"$X11_PROBE" send-root-size 1 1
x11_wait_frames || x11_fail "no frames after the forged size"
[ "$(geometry "$saver")" = "$root_size" ] && x11_covers_root "$cover" && [ "$(desktop_shown)" = 0 ] &&
    x11_pass "a forged screen size leaves the saver and the cover covering the screen" ||
    x11_fail "after a forged screen size: saver $(geometry "$saver"), cover $(geometry "$cover") on $root_size"
drawer=$(x11_drawer)
kill -KILL "$drawer"
x11_wait_until 5 x11_gone "$drawer" || x11_fail "the saver did not end"
x11_covers_root "$cover" && [ "$(desktop_shown)" = 0 ] &&
    x11_pass "and the cover alone covers it while the saver starts again" ||
    x11_fail "while the saver starts again: cover $(geometry "$cover") on $root_size"
new_saver() { [ "$(x11_drawer)" != "$drawer" ] && [ -n "$(x11_saver_window)" ]; }
x11_wait_until 5 new_saver
x11_wait_saver_shown || { x11_fail "no saver after the restart"; x11_finish; }

xdotool key x
x11_wait_prompt
prompt=$(x11_prompt_window)
[ -n "$prompt" ] || { x11_fail "no prompt after a key"; x11_finish; }
# The prompt has no window of its own on the server: the keys go to the
# cover that shows it, as the keeper's own.
"$X11_PROBE" send-keys "$(x11_cover_window)" "abc" owner || x11_fail "the keys could not be forged"
x11_wait_frames || x11_fail "no frames after the keys forged into the prompt"
kill -0 "$X11_SAVER" 2>/dev/null && [ "$(x11_prompt_window)" = "$prompt" ] &&
    x11_pass "the right password forged into the prompt does nothing" ||
    x11_fail "the forged password unlocked or closed the prompt"

xdotool type --delay 50 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "typed on the keyboard it unlocks (status 0)" || x11_fail "typed: status $X11_STATUS"
x11_finish
