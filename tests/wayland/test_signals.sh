# Signals as on X11: SIGTERM ends the saver with 0, protected or not;
# SIGINT and SIGHUP end an unprotected saver the same way and are ignored by
# a protected one, which stays up, its programs with it, holding the
# keyboard. When it ends no program is left behind.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480
wl_start_key_logger 3366cc

# Sends SIG and expects the saver to end with 0, its programs gone.
ends_with_0() {
    local sig=$1 what=$2 programs
    programs=$(wl_programs)
    kill -"$sig" "$WL_SAVER"
    wl_wait_exit "$WL_SAVER" 5
    [ "$WL_STATUS" = 0 ] && wl_pass "$what: SIG$sig ends it with 0" || wl_fail "$what: after SIG$sig: $WL_STATUS"
    wl_wait_until 5 eval '! ps -o pid= -p "$(xargs <<<"$programs" | tr " " ,)" >/dev/null' ||
        wl_fail "$what: programs left after SIG$sig: $(ps -o pid=,args= -p "$(xargs <<<"$programs" | tr " " ,)")"
}

wl_settings 0 1001 0 0
for sig in TERM INT HUP; do
    wl_start_saver
    wl_wait_programs 2 20 || { wl_fail "unprotected, SIG$sig: the saver did not show"; continue; }
    ends_with_0 "$sig" unprotected
done

wl_settings 0 1001 0 1
wl_start_saver
wl_wait_programs 2 20 || { wl_fail "the protected saver did not show"; wl_finish; }
for sig in INT HUP; do
    kill -"$sig" "$WL_SAVER"
    ! wl_wait_until 1 eval '! kill -0 "$WL_SAVER" 2>/dev/null' && wl_programs_shown 2 &&
        wl_pass "protected: SIG$sig is ignored" || wl_fail "protected: SIG$sig ended the saver"
done
[ "$(wl_keyboard_focus)" = leave ] && wl_pass "and it holds the keyboard" || wl_fail "the desktop window has the keyboard"
ends_with_0 TERM protected
wl_finish
