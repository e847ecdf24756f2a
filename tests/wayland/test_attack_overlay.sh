# Another client's overlay surface that asks for the keyboard, as a fake
# prompt would: one made before a protected saver starts loses the keyboard
# to it, one made while it runs never gets it, and neither gets the keys
# typed, the password among them; the right password ends the saver with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_settings 0 1002 0 1
wl_store_password_abc
wl_cursor set 100 100
before="$WL_HOME/before.log" after="$WL_HOME/after.log"
wl_start_logger cc3322 "$before" --overlay || wl_finish
wl_wait_until 5 grep -q '^enter$' "$before" || { wl_fail "the first overlay has no keyboard"; wl_finish; }

wl_start_saver
wl_wait_programs 1 10 || { wl_fail "the saver did not show"; wl_finish; }
wl_wait_until 5 eval '[ "$(grep -E "^(enter|leave)$" "$before" | tail -1)" = leave ]' &&
    wl_pass "the overlay made before loses the keyboard" || wl_fail "the overlay made before: $(xargs <"$before")"
locked_at=$(wl_lines "$before")
wl_start_logger 22aa44 "$after" --overlay || wl_finish

wl_type "secret"
wl_type -k Return
wl_wait_until 5 wl_prompt_up 0 || wl_fail "the keys brought up no prompt: $(wl_trace 0 | xargs)"
wl_unlock_abc 0
ended_before=$(wl_lines "$before") ended_after=$(wl_lines "$after")
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
got=$(wl_keys_while_locked "$before" "$locked_at" "$ended_before")
[ -z "$got" ] && wl_pass "the overlay made before got no key" || wl_fail "the overlay made before got: $(xargs <<<"$got")"
got=$(wl_keys_while_locked "$after" 1 "$ended_after")
[ -z "$got" ] && wl_pass "the overlay made while locked got no key" ||
    wl_fail "the overlay made while locked got: $(xargs <<<"$got")"
wl_finish
