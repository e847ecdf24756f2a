# Another client's overlay surface that asks for the keyboard, as a fake
# prompt would. One made while a protected saver runs gets no key, the
# password among them. One made before the saver starts keeps the keyboard
# on sway 1.7, whatever the saver does: sway gives it to the oldest such
# surface, and to a new one for a moment, past the input inhibitor (known
# limits of that path, said here; failures where the session lock is
# offered). Once it is gone the saver has the keyboard and the password
# ends it with 0.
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
wl_wait_programs 1 20 || { wl_fail "the saver did not show"; wl_finish; }
locked_at=$(wl_lines "$before")
wl_start_logger 22aa44 "$after" --overlay || wl_finish

# What the compositor lets through on the inhibitor path is said; where it
# offers the session lock, it fails the test.
limit() {
    if wl_offers ext_session_lock_manager_v1; then
        wl_fail "$1"
    else
        echo "known limit of sway's input inhibitor: $1"
    fi
}

wl_type "secret"
wl_type -k Return
# The keys went to the saver (its prompt) or to the overlay made before.
wl_wait_until 5 eval 'wl_prompt_up 0 || grep -q "^key up Return$" "$before"'
got=$(wl_keys_while_locked "$before" "$locked_at")
[ -z "$got" ] && wl_pass "the overlay made before the saver got no key" ||
    limit "the overlay made before the saver got: $(xargs <<<"$got")"
kill "$attacker"
wl_wait_exit "$attacker" 5
wl_unlock_abc 0
ended_after=$(wl_lines "$after")
[ "$WL_STATUS" = 0 ] && wl_pass "with it gone the saver has the keyboard: the right password ends it with 0" ||
    wl_fail "after the right password: $WL_STATUS"
got=$(wl_keys_while_locked "$after" 1 "$ended_after")
[ -z "$got" ] && wl_pass "the overlay made while locked got no key" ||
    wl_fail "the overlay made while locked got: $(xargs <<<"$got")"
# Its keyboard focus, for a moment when it came up, before the saver ended.
head -n "$ended_after" "$after" >"$WL_WORK/after.head"
got=$(wl_keys_while_locked "$WL_WORK/after.head" 1)
[ -z "$got" ] || limit "the overlay made while locked got: $(xargs <<<"$got")"
wl_finish
