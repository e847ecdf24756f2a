# Another X client ends the connection of the process that draws a protected
# saver (XKillClient, which any client may call), and then that of the
# process started in its place as soon as it has connected, before its
# saver window exists: a child that ends so, even with status 0, has not been
# unlocked. The screen stays covered and locked, a new saver comes up, and
# only the right password ends it with 0.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
"$X11_PROBE" kill-client "$(x11_saver_window)" 10 >"$X11_WORK/kills"
[ "$(grep -c killed "$X11_WORK/kills")" = 2 ] || { x11_fail "the probe did not end both connections"; x11_finish; }
sleep 0.5
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the saver still runs" ||
    { x11_wait_exit "$X11_SAVER" 1; x11_fail "the saver ended with $X11_STATUS"; x11_finish; }
"$X11_PROBE" try-grab >/dev/null && x11_fail "the keyboard is free" || x11_pass "the keyboard stays held"
xwininfo -root -children | grep -q '"pelorin-cover" "Pelorin"' && x11_pass "the cover stays" || x11_fail "the cover is gone"
grep -q "starting it again" "$X11_WORK/saver.err" && x11_pass "the second end is a failure, said" ||
    x11_fail "no restart said"

# A new saver within the back-off; it asks for the password.
for i in $(seq 60); do [ -n "$(x11_saver_window)" ] && break; sleep 0.1; done
[ -n "$(x11_saver_window)" ] && x11_pass "a new saver came up" || x11_fail "no new saver"
sleep 0.5
xdotool key x
for i in $(seq 50); do [ -n "$(x11_prompt_window)" ] && break; sleep 0.1; done
xdotool type --delay 50 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password ends it with 0" || x11_fail "after the password: $X11_STATUS"
x11_finish
