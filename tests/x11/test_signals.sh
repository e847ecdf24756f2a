# Signals: SIGTERM ends the saver as a close does (status 0), protected or
# not, as xscreensaver and service managers need. SIGINT and SIGHUP (a
# closing terminal) end an unprotected saver the same way, and are ignored
# while the saver is protected: the saver goes on, locked.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480

ends_with_0() {
    local sig=$1 what=$2
    kill -"$sig" "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] && [ -z "$(x11_saver_window)" ] && x11_pass "$what: SIG$sig ends it with 0" ||
        x11_fail "$what: after SIG$sig: status $X11_STATUS, window '$(x11_saver_window)'"
}

x11_settings 1 1001 0 0
for sig in TERM INT HUP; do
    x11_start_saver
    x11_wait_saver_shown || { x11_fail "unprotected, SIG$sig: no saver window"; continue; }
    ends_with_0 "$sig" unprotected
done

x11_settings 1 1001 0 1
x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no protected saver window"; exit 1; }
for sig in INT HUP; do
    kill -"$sig" "$X11_SAVER"
    sleep 1
    kill -0 "$X11_SAVER" 2>/dev/null && [ -n "$(x11_saver_window)" ] && x11_pass "protected: SIG$sig is ignored" ||
        x11_fail "protected: SIG$sig ended the saver"
done
grep -q "SIGINT ignored" "$X11_WORK/saver.err" && x11_pass "and says so" || x11_fail "nothing said: $(cat "$X11_WORK/saver.err")"
ends_with_0 TERM protected
x11_finish
