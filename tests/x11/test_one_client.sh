# While the saver runs, Pelorin is one client of the X server, the keeper:
# the X-Resource extension names no other Pelorin process among the
# server's clients, the program's environment names no display, and the
# program, traced from its start, connects to no display socket.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_attack
if ! xdpyinfo -queryExtensions | grep -q X-Resource; then
    echo "SKIP: this X server offers no X-Resource"
    exit $X11_SKIP
fi
x11_settings 0 1002 0 1

# The process and all its descendants, one pid a line.
family() {
    local p
    echo "$1"
    for p in $(pgrep -P "$1"); do family "$p"; done
}

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
drawer=$(x11_drawer)
[ "$drawer" != "$X11_SAVER" ] || x11_fail "no program runs under the keeper"
"$X11_ATTACK" clients >"$X11_WORK/clients"
ours=$(family "$X11_SAVER" | grep -Fxf - "$X11_WORK/clients" | sort -u)
x11_log "Pelorin's clients of the server: $(echo $ours)"
[ "$ours" = "$X11_SAVER" ] && x11_pass "one client, the keeper" ||
    x11_fail "Pelorin's clients are '$(echo $ours)', not the keeper $X11_SAVER alone"
grep -qx "$drawer" "$X11_WORK/clients" && x11_fail "the program $drawer is a client" ||
    x11_pass "the program is no client"
if tr '\0' '\n' <"/proc/$drawer/environ" | grep -qE '^(DISPLAY|WAYLAND_DISPLAY)='; then
    x11_fail "the program's environment names a display: $(tr '\0' '\n' <"/proc/$drawer/environ" | grep DISPLAY)"
else
    x11_pass "the program's environment names no display"
fi
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] || x11_fail "after SIGTERM: $X11_STATUS"

# Traced: every connect of every process, the keeper's (the traced
# process itself, which may) apart.
if ! command -v strace >/dev/null || ! strace -qq -e trace=none true 2>/dev/null; then
    echo "strace is missing or cannot trace here: the trace is not checked"
    x11_finish
fi
rm -f "$X11_WORK/shown"
strace -f -qq -e trace=connect -o "$X11_WORK/trace" env PELORIN_TRACE_WINDOWS="$X11_WORK/shown" "$X11_SCR" /s \
    >"$X11_WORK/saver.out" 2>"$X11_WORK/saver.err" &
tracer=$!
X11_PIDS+=("$tracer")
# The keeper, traced, once it has its child.
keeper_started() {
    keeper=$(pgrep -P "$tracer" | head -1)
    [ -n "$keeper" ] && [ -n "$(pgrep -P "$keeper")" ]
}
x11_wait_until 5 keeper_started
X11_SAVER=$keeper
x11_wait_saver_shown || x11_fail "no saver under strace"
kill -TERM "$keeper"
x11_wait_exit "$tracer" 10
displays=$(grep -vE "^$keeper " "$X11_WORK/trace" | grep -E 'X11-unix|wayland' | head -3)
[ -n "$keeper" ] && grep -qE "^$keeper .*X11-unix" "$X11_WORK/trace" || x11_fail "the trace shows no connect of the keeper"
[ -z "$displays" ] && x11_pass "the program connects to no display socket" ||
    x11_fail "the program connects to a display: $displays"
x11_finish
