# Keys and clicks that another client forges with XSendEvent are not the
# user's: the saver and its prompt ignore them, the right password sent so
# among them, while the same keys typed on the keyboard unlock.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
# Protected, with the password abc.
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
saver=$(x11_saver_window)

# x brings the prompt, abc and Return would unlock.
"$X11_PROBE" send-keys "$saver" "xabc"
sleep 1.5
kill -0 "$X11_SAVER" 2>/dev/null && [ -z "$(x11_prompt_window)" ] &&
    x11_pass "the right password forged to the saver does nothing" ||
    x11_fail "forged keys to the saver: running $(kill -0 "$X11_SAVER" 2>/dev/null && echo yes || echo no), prompt '$(x11_prompt_window)'"
# To the keeper's cover with no event mask the server hands them to the
# keeper itself, which passes real input on to the saver.
cover=$(xwininfo -root -children | awk '/"pelorin-cover" "Pelorin"/ { print $1 }')
if [ -n "$cover" ]; then
    "$X11_PROBE" send-keys "$cover" "xabc" owner
    sleep 1.5
    kill -0 "$X11_SAVER" 2>/dev/null && [ -z "$(x11_prompt_window)" ] &&
        x11_pass "the right password forged to the keeper does nothing" ||
        x11_fail "forged keys to the keeper: running $(kill -0 "$X11_SAVER" 2>/dev/null && echo yes || echo no), prompt '$(x11_prompt_window)'"
else
    x11_fail "no cover of the keeper"
fi
"$X11_PROBE" send-click "$saver" 300 200
sleep 1
[ -z "$(x11_prompt_window)" ] && x11_pass "a forged click does nothing" || x11_fail "a forged click brought the prompt"

xdotool key x
for i in $(seq 50); do [ -n "$(x11_prompt_window)" ] && break; sleep 0.1; done
prompt=$(x11_prompt_window)
[ -n "$prompt" ] || { x11_fail "no prompt after a key"; x11_finish; }
"$X11_PROBE" send-keys "$prompt" "abc"
sleep 1.5
kill -0 "$X11_SAVER" 2>/dev/null && [ "$(x11_prompt_window)" = "$prompt" ] &&
    x11_pass "the right password forged into the prompt does nothing" ||
    x11_fail "the forged password unlocked or closed the prompt"

xdotool type --delay 50 abc
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "typed on the keyboard it unlocks (status 0)" || x11_fail "typed: status $X11_STATUS"
x11_finish
