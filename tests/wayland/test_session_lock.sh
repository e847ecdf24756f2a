# Where the compositor offers ext_session_lock_manager_v1, a protected saver
# locks the session: the desktop window loses the keyboard, and when the
# keeper itself is killed the session stays locked, its window hidden and
# its keys kept from it. Debian 12's sway offers no such lock: a skip there.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_offers ext_session_lock_manager_v1 ||
    wl_skip "sway $(sway --version | awk '{ print $3 }') offers no ext_session_lock_manager_v1"
wl_lock_over_logger 1
locked_at=$(wl_lines "$WL_KEYS")
kill -KILL "$WL_SAVER"
wl_wait_exit "$WL_SAVER" 5
wl_type "typed after the keeper died"
wl_shot HEADLESS-1 "$WL_WORK/shot.png" || wl_fail "grim: $(cat "$WL_WORK/grim.err")"
[ "$(wl_colour_percent "$WL_WORK/shot.png" 3366cc)" = 0 ] && wl_pass "the session stays locked: the window is hidden" ||
    wl_fail "the desktop window shows after the keeper died"
sleep 1  # nothing to wait for: the keys must not arrive
got=$(wl_keys_while_locked "$WL_KEYS" "$locked_at")
[ -z "$got" ] && wl_pass "and gets no key" || wl_fail "the desktop window got: $(xargs <<<"$got")"
wl_finish
