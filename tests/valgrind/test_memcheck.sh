# Memcheck over the lock path and a headless run: the keeper (on Xvfb) with
# its child, then the program headless. Any error memcheck finds (a read of
# uninitialised memory, a byte sent that was never written, a definite
# leak) fails the test.
#   bash test_memcheck.sh /path/to/pelorin.scr
source "$(dirname "$0")/../x11/lib.sh"
command -v valgrind >/dev/null || { echo "SKIP: valgrind is not installed"; exit $X11_SKIP; }
x11_setup 640x480
x11_settings 1 1001 0 0

memcheck=(valgrind --quiet --trace-children=yes --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=definite --show-leak-kinds=definite --track-origins=yes
          --log-file="$X11_WORK/memcheck.%p")

# The keeper covers, starts its child, which draws; SIGTERM ends both.
rm -f "$X11_WORK/shown"
env PELORIN_TRACE_WINDOWS="$X11_WORK/shown" "${memcheck[@]}" "$X11_SCR" /s >"$X11_WORK/saver.out" \
    2>"$X11_WORK/saver.err" &
X11_SAVER=$!
X11_PIDS+=("$X11_SAVER")
x11_wait_until 60 test -s "$X11_WORK/shown" || x11_fail "the keeper's child drew nothing under memcheck"
x11_wait_until 30 test -n "$(x11_cover_window)" || x11_fail "no cover under memcheck"
sleep 2 # a few ticks of the animation and the presenting under memcheck
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 60
[ "$X11_STATUS" = 0 ] && x11_pass "keeper and child: clean, status 0" ||
    x11_fail "keeper and child: status $X11_STATUS"
# One log per process memcheck ran: the program, the keeper it became by
# exec, and the child (and the child's own exec of nothing else).
logs=$(ls "$X11_WORK"/memcheck.* 2>/dev/null | wc -l)
[ "$logs" -ge 2 ] && x11_pass "memcheck ran in $logs processes" || x11_fail "memcheck ran in $logs processes"

# A headless run: the program over the headless backend, to its end.
printf 'wait 500\nkey a\nwait 300\n' >"$X11_WORK/script"
env -u DISPLAY PELORIN_VIDEO=headless PELORIN_SCRIPT="$X11_WORK/script" "${memcheck[@]}" "$X11_SCR" /s \
    >"$X11_WORK/headless.out" 2>"$X11_WORK/headless.err"
status=$?
[ "$status" != 99 ] && x11_pass "headless: clean (status $status)" || x11_fail "headless: memcheck found errors"

for log in "$X11_WORK"/memcheck.*; do
    [ -s "$log" ] || continue
    echo "--- $log"
    cat "$log"
    x11_fail "memcheck reported: $log"
done
x11_finish
