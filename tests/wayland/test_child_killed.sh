# The program of a protected saver dies (SIGKILL, the program of the first
# output and not the keeper): every output stays covered, the desktop window
# behind gets none of the keys typed meanwhile, a new program comes up on
# that output, and the right password still ends the saver with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480
wl_lock_over_logger 2
locked_at=$(wl_lines "$WL_KEYS")

# The pid of the program that output N's trace names.
traced_pid() {
    local f="$WL_HOME/shown"
    [ "$1" -gt 0 ] && f="$f.$1"
    awk 'NR == 1 && $1 == "pid" { print $2 }' "$f" 2>/dev/null
}
# True when output N shows a saver drawn by a program other than OLD.
new_program_shown() { [ "$(traced_pid "$1")" != "$2" ] && wl_trace "$1" | grep -q '^saver '; }

victim=$(traced_pid 0)
wl_programs | grep -qx "$victim" || { wl_fail "the first output's program $victim is no child of the keeper"; wl_finish; }
kill -KILL "$victim"
uncovered=0
for o in HEADLESS-1 HEADLESS-2 HEADLESS-1 HEADLESS-2; do
    wl_shot "$o" "$WL_WORK/shot.png" || { wl_fail "grim: $(cat "$WL_WORK/grim.err")"; break; }
    [ "$(wl_colour_percent "$WL_WORK/shot.png" 3366cc)" = 0 ] || uncovered=$((uncovered + 1))
done
wl_type "typed while down"
wl_type -k Return
[ "$uncovered" = 0 ] && wl_pass "with the program killed every output stays covered" ||
    wl_fail "the desktop window showed in $uncovered shots after the kill"
kill -0 "$WL_SAVER" 2>/dev/null && wl_pass "the keeper goes on" || wl_fail "the keeper ended when its program died"

wl_wait_until 15 new_program_shown 0 "$victim" && wl_wait_until 5 wl_programs_shown 2 &&
    wl_pass "a new program comes up on the first output" || wl_fail "no new program: $(wl_programs | xargs)"

wl_unlock_abc 0
ended_at=$(wl_lines "$WL_KEYS")
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
got=$(wl_keys_while_locked "$WL_KEYS" "$locked_at" "$ended_at")
[ -z "$got" ] && wl_pass "the desktop window got none of the keys" || wl_fail "the desktop window got: $(xargs <<<"$got")"
wl_finish
