# An output added while a protected saver runs is covered too: a program
# comes up on it, the desktop window moved there (by another client, over
# sway's IPC) shows on no output and gets no key, and the right password
# still ends the saver with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_lock_over_logger 1
locked_at=$(wl_lines "$WL_KEYS")

wl_as_user swaymsg create_output >/dev/null
wl_wait_until 5 wl_outputs_are 2 || { wl_fail "sway made no second output"; wl_finish; }
wl_as_user swaymsg '[app_id="key_logger"] move to output HEADLESS-2' >/dev/null 2>&1
wl_as_user swaymsg '[app_id="key_logger"] focus' >/dev/null 2>&1
wl_wait_programs 2 20 && wl_pass "a program comes up on the new output" || wl_fail "no program on the new output"

uncovered=0
for o in HEADLESS-2 HEADLESS-1 HEADLESS-2; do
    wl_shot "$o" "$WL_WORK/shot.png" || { wl_fail "grim: $(cat "$WL_WORK/grim.err")"; break; }
    [ "$(wl_colour_percent "$WL_WORK/shot.png" 3366cc)" = 0 ] || uncovered=$((uncovered + 1))
done
[ "$uncovered" = 0 ] && wl_pass "the desktop window shows on no output" ||
    wl_fail "the desktop window showed in $uncovered of 3 shots"

wl_cursor set 900 300
wl_type "typed on the new output"
wl_type -k Return
# The keys go to the output under the pointer: the new one's program.
wl_unlock_abc 1
ended_at=$(wl_lines "$WL_KEYS")
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
got=$(wl_keys_while_locked "$WL_KEYS" "$locked_at" "$ended_at")
[ -z "$got" ] && wl_pass "the desktop window got none of the keys" || wl_fail "the desktop window got: $(xargs <<<"$got")"
wl_finish
