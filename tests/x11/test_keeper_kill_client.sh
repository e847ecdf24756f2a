# Another X client ends the connection of every client that connects in the
# place of one it cut (XKillClient, which any client may call), while the
# process that draws a protected saver dies and a new one starts: under the
# keeper the program has no connection to cut, before or after its saver
# window exists. The screen stays covered and locked, the new saver comes
# up, and only the right password ends it with 0. (A child that ends with
# status 0 without having said that its saver ended, as one whose
# connection was cut did, is no unlock: test_keeper_link.sh.)
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_build_attack
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
x11_probe_window window 10 10
drawer=$(x11_drawer)
"$X11_PROBE" kill-client "$X11_WINDOW" 4 >"$X11_WORK/kills" &
killer=$!
# The bait cut, the probe watches for the next client.
x11_wait_until 5 grep -q killed "$X11_WORK/kills" || x11_fail "the probe did not cut its bait"
kill -KILL "$drawer"
wait "$killer"
[ "$(grep -c killed "$X11_WORK/kills")" = 1 ] && x11_pass "no process of the saver's connected for the probe to cut" ||
    x11_fail "the probe cut $(grep -c killed "$X11_WORK/kills") connections"
kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "the saver still runs" ||
    { x11_wait_exit "$X11_SAVER" 1; x11_fail "the saver ended with $X11_STATUS"; x11_finish; }
"$X11_PROBE" try-grab >/dev/null && x11_fail "the keyboard is free" || x11_pass "the keyboard stays held"
[ -n "$(x11_cover_window)" ] && x11_pass "the cover stays" || x11_fail "the cover is gone"
grep -q "starting it again" "$X11_WORK/saver.err" && x11_pass "the second end is a failure, said" ||
    x11_fail "no restart said"

# A new saver within the back-off; it asks for the password.
x11_wait_saver_shown && x11_pass "a new saver came up" || x11_fail "no new saver"
x11_unlock_abc
x11_finish
