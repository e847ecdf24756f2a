# A keeper that cannot make what holds the lock does not hold a screen it
# cannot cover: without its signal pipe a SIGHUP would end it and open the
# lock, and a child's end would go unseen; a cover that the server refused
# would leave the screen showing under the grabs. Either way it says why
# and ends with 1 (the saver is protected), and no child draws.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 1 1001 0 1
cc -shared -fPIC -O1 -o "$X11_WORK/keeper_faults.so" "$X11_HERE/keeper_faults.c" -ldl ||
    { echo "FAIL: cannot build the fault shim (libx11-dev)"; exit 1; }

for fault in pipe:"no pipe for signals" cover:"refused the window that covers the screen"; do
    name=${fault%%:*} said=${fault#*:}
    # Under the sanitizers their runtime need not come first.
    x11_start_saver KEEPER_FAULT="$name" LD_PRELOAD="$X11_WORK/keeper_faults.so" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
    x11_wait_exit "$X11_SAVER" 5
    if [ "$X11_STATUS" = running ]; then
        kill -HUP "$X11_SAVER"
        x11_wait_exit "$X11_SAVER" 5
        kill -TERM "$X11_SAVER" 2>/dev/null
        x11_wait_exit "$X11_SAVER" 5
        x11_fail "$name: the keeper ran on (status after SIGHUP: $X11_STATUS)"
    else
        [ "$X11_STATUS" = 1 ] && x11_pass "$name: ends with 1" || x11_fail "$name: status $X11_STATUS"
    fi
    grep -qF "$said" "$X11_WORK/saver.err" && x11_pass "$name: says why" ||
        x11_fail "$name: nothing said: $(cat "$X11_WORK/saver.err")"
    [ ! -s "$X11_WORK/shown" ] && x11_pass "$name: no child drew" || x11_fail "$name: a child drew"
done
x11_finish
