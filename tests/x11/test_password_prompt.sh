# With password protection, a key brings up the prompt above the saver, in
# the keeper's cover and no X window of its own that a window manager or
# another client could take; the saver keeps its grabs while the prompt takes the
# typing; a wrong password leaves the saver running, the right one (none is
# stored: the empty text) ends it with status 0.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1
x11_build_probe

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
xdotool key a
if x11_wait_other_windows 1; then
    prompt=$(x11_other_windows)
    x11_trace | grep -q "^over $prompt" && [ -n "$(x11_cover_window)" ] && [ -z "$(x11_windows_but_cover)" ] &&
        x11_pass "the prompt is over the saver, in the cover alone" ||
        x11_fail "the prompt: $(x11_trace | xargs); windows but the cover: $(x11_windows_but_cover | xargs)"
    read -r w h x y <<<"$(x11_geometry_words "$prompt")"
    # Over black, the prompt's area shows the dialog only if it is on top;
    # it is mapped first, painted right after.
    prompt_lit() {
        x11_shot "$X11_WORK/prompt.png"
        lit=$(convert "$X11_WORK/prompt.png" -crop "${w}x${h}+${x}+${y}" -fill white +opaque black \
            -format '%[fx:int(100*mean)]' info:)
        [ "$lit" -gt 50 ]
    }
    x11_wait_until 3 prompt_lit
    [ "$lit" -gt 50 ] && x11_pass "the prompt shows above the saver ($lit % of it lit)" ||
        x11_fail "only $lit % of the prompt's area is lit"
else
    x11_fail "no prompt after a key"
fi
if "$X11_PROBE" try-grab >/dev/null; then
    x11_fail "the keyboard was free while the prompt is up"
else
    x11_pass "the saver keeps the keyboard while the prompt is up"
fi

xdotool type --delay 50 wrong
xdotool key Return
x11_wait_other_windows 2 && x11_pass "a wrong password is refused with a notice" || x11_fail "no notice after a wrong password"
xdotool key Return
x11_wait_other_windows 0 && x11_pass "the notice and the prompt close" || x11_fail "windows left after the notice"
# Still drawing after the notice closed: the saver did not end.
x11_wait_frames || x11_fail "no frames after the notice closed"
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the saver goes on after a wrong password" ||
    x11_fail "the saver ended after a wrong password"

xdotool key a
x11_wait_other_windows 1 || x11_fail "no second prompt"
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password ends it with 0" || x11_fail "after the right password: $X11_STATUS"
x11_finish
