# A keeper that cannot make what holds the lock does not cover: without its
# signal pipe a SIGHUP would end it and open the lock, and a child's end
# would go unseen. It says why and ends with 1 before it covers anything.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 1 1001 0 1
cc -shared -fPIC -O1 -o "$X11_WORK/fail_pipe.so" "$X11_HERE/fail_pipe.c" -ldl ||
    { echo "FAIL: cannot build the pipe2 shim"; exit 1; }

# Under the sanitizers their runtime need not come first.
x11_start_saver LD_PRELOAD="$X11_WORK/fail_pipe.so" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
x11_wait_exit "$X11_SAVER" 5
if [ "$X11_STATUS" = running ]; then
    kill -HUP "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
    x11_fail "no signal pipe: the keeper ran on (status after SIGHUP: $X11_STATUS)"
else
    [ "$X11_STATUS" = 1 ] && x11_pass "no signal pipe: ends with 1" || x11_fail "no signal pipe: status $X11_STATUS"
fi
grep -q "no pipe for signals" "$X11_WORK/saver.err" && x11_pass "and says why" ||
    x11_fail "nothing said: $(cat "$X11_WORK/saver.err")"
[ ! -s "$X11_WORK/shown" ] && x11_pass "no child drew" || x11_fail "a child drew: $(cat "$X11_WORK/shown")"
x11_finish
