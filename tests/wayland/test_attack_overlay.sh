# Another client's overlay surface that asks for the keyboard, as a fake
# prompt would. One made before the saver starts keeps the keyboard on sway
# 1.7 past the input inhibitor (sway gives it to the oldest such surface):
# a protected saver whose surfaces do not get the keyboard has not locked,
# says so and ends with 1, before anything is typed, as on X11 where
# another client holds a grab. One made while a protected saver runs gets
# no key, the password among them, and the right password ends the saver
# with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_settings 0 1002 0 1
wl_store_password_abc
wl_cursor set 100 100
before="$WL_HOME/before.log" after="$WL_HOME/after.log"
wl_start_logger cc3322 "$before" --overlay || wl_finish
attacker=$WL_SPAWNED
wl_wait_until 5 grep -q '^enter$' "$before" || { wl_fail "the first overlay has no keyboard"; wl_finish; }

wl_start_saver
wl_wait_exit "$WL_SAVER" 10
if [ "$WL_STATUS" = 1 ] && grep -q "has the keyboard" "$WL_WORK/saver.err"; then
    wl_pass "with another overlay holding the keyboard the saver does not lock (status 1, said)"
elif wl_offers ext_session_lock_manager_v1 && [ "$WL_STATUS" = running ]; then
    # The session lock takes the keyboard from every other surface.
    kill "$WL_SAVER"
    wl_wait_exit "$WL_SAVER" 5
else
    wl_fail "with another overlay holding the keyboard: status $WL_STATUS, stderr: $(cat "$WL_WORK/saver.err")"
fi
kill "$attacker"
wl_wait_exit "$attacker" 5

wl_start_saver
wl_wait_programs 1 20 || { wl_fail "the saver did not show"; wl_finish; }
wl_start_logger 22aa44 "$after" --overlay || wl_finish
wl_type "secret"
wl_type -k Return
wl_unlock_abc 0
ended_after=$(wl_lines "$after")
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
got=$(wl_keys_while_locked "$after" 1 "$ended_after")
[ -z "$got" ] && wl_pass "the overlay made while locked got no key" ||
    wl_fail "the overlay made while locked got: $(xargs <<<"$got")"
# Its keyboard focus, for a moment when it came up, before the saver ended:
# a known limit of sway's input inhibitor, said; where the compositor
# offers the session lock, a failure.
head -n "$ended_after" "$after" >"$WL_WORK/after.head"
got=$(wl_keys_while_locked "$WL_WORK/after.head" 1)
if [ -n "$got" ]; then
    if wl_offers ext_session_lock_manager_v1; then
        wl_fail "the overlay made while locked got: $(xargs <<<"$got")"
    else
        echo "known limit of sway's input inhibitor: the overlay made while locked got: $(xargs <<<"$got")"
    fi
fi
wl_finish
