# Another locker holds the compositor's input inhibitor: a protected saver
# cannot hold the input, so it says so and ends with 1 rather than show a
# lock that keys go past, and leaves no program behind. Once the other
# locker is gone a protected saver starts.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_settings 0 1002 0 1
wl_store_password_abc
wl_spawn "$WL_OTHER_LOCKER" >"$WL_WORK/other.out" 2>"$WL_WORK/other.err"
other=$WL_SPAWNED
wl_wait_until 5 grep -q '^held$' "$WL_WORK/other.out" ||
    { wl_fail "the other locker holds no inhibitor: $(cat "$WL_WORK/other.err")"; wl_finish; }

wl_start_saver
wl_wait_exit "$WL_SAVER" 10
[ "$WL_STATUS" = 1 ] && wl_pass "the protected saver ends with 1" || wl_fail "the protected saver: status $WL_STATUS"
[ -s "$WL_WORK/saver.err" ] && wl_pass "and says why: $(head -1 "$WL_WORK/saver.err")" || wl_fail "and says nothing"
left=$(wl_saver_processes)
[ -z "$left" ] && wl_pass "no program is left behind" || wl_fail "left behind: $(ps -o pid=,args= -p "$(xargs <<<"$left" | tr ' ' ,)")"

kill "$other"
wl_wait_exit "$other" 5
wl_start_saver
wl_wait_programs 1 20 && wl_pass "with the other locker gone a protected saver starts" ||
    wl_fail "no protected saver after the other locker left"
wl_unlock_abc 0
[ "$WL_STATUS" = 0 ] || wl_fail "after the right password: $WL_STATUS"
wl_finish
