# Signals: SIGTERM ends the saver as a close does (status 0), protected or
# not, as xscreensaver and service managers need. SIGINT and SIGHUP (a
# closing terminal) end an unprotected saver the same way, and are ignored
# while the saver is protected: the saver goes on, locked; also when the
# terminal's close has taken the reader of its standard error away too (a
# pipe), so that saying so meets a broken pipe.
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
    x11_wait_until 3 grep -q "SIG$sig ignored" "$X11_WORK/saver.err" || x11_fail "protected: SIG$sig not said"
    kill -0 "$X11_SAVER" 2>/dev/null && [ -n "$(x11_saver_window)" ] && x11_pass "protected: SIG$sig is ignored" ||
        x11_fail "protected: SIG$sig ended the saver"
done
grep -q "SIGINT ignored" "$X11_WORK/saver.err" && x11_pass "and says so" || x11_fail "nothing said: $(cat "$X11_WORK/saver.err")"
ends_with_0 TERM protected

# Standard error into a pipe whose reader is gone, SIGHUP to the saver's
# whole process group, as a closing terminal sends it.
x11_build_probe
mkfifo "$X11_WORK/err"
cat "$X11_WORK/err" >"$X11_WORK/saver.err" &
reader=$!
rm -f "$X11_WORK/shown"
PELORIN_TRACE_WINDOWS="$X11_WORK/shown" setsid "$X11_SCR" /s 2>"$X11_WORK/err" &
X11_SAVER=$!
X11_PIDS+=("$X11_SAVER")
x11_wait_saver_shown || { echo "FAIL: no protected saver window"; exit 1; }
drawer=$(x11_drawer)
kill "$reader"
wait "$reader" 2>/dev/null
kill -HUP -- -"$X11_SAVER"
# Nothing can be said: frames drawn after the signal say that both
# processes went past it.
x11_wait_frames || x11_fail "no frames after SIGHUP"
if kill -0 "$X11_SAVER" 2>/dev/null && [ "$(x11_drawer)" = "$drawer" ] && ! "$X11_PROBE" try-grab >/dev/null; then
    x11_pass "protected: SIGHUP with the reader of standard error gone is ignored, by both processes"
else
    x11_wait_exit "$X11_SAVER" 1
    x11_fail "protected, standard error's reader gone: after SIGHUP: $X11_STATUS, drawer $drawer now $(x11_drawer)"
fi
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "then SIGTERM: status $X11_STATUS"
x11_finish
