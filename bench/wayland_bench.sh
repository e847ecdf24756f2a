#!/bin/bash
# What the saver costs on Wayland beside X11, in the same run: pelorin.scr /s
# at 1920x1080 on sway run headless (pixman) and on Xvfb, with EraseFlag 0
# and 1, over SECONDS (default 20) of steady animation that start 2 seconds
# after the saver showed: the CPU time of the saver (the keeper and its
# programs together) and of the display server (sway, Xvfb), in % of a core.
#
#   bash bench/wayland_bench.sh BUILD_DIR [SECONDS]
#
# BUILD_DIR is a build with the tests (for the Wayland test clients). Run as
# root, sway and the saver run as uid 65534 (or PELORIN_TEST_UID), as in the
# tests.
set -u
BUILD=$(cd "${1:?usage: wayland_bench.sh BUILD_DIR [SECONDS]}" && pwd)
SECONDS_MEASURED=${2:-20}
export WL_KEY_LOGGER="$BUILD/tests/wayland/wl_key_logger"
export WL_SEAT_DEVICES="$BUILD/tests/wayland/wl_seat_devices"
export WL_GLOBALS="$BUILD/tests/wayland/wl_globals"
export WL_OTHER_LOCKER="$BUILD/tests/wayland/wl_other_locker"
# The test library: sway, the user, the settings; its skips end the bench.
source "$(dirname "$0")/../tests/wayland/lib.sh" "$BUILD/bin/pelorin.scr"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }
HZ=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The CPU ticks of a process and everything below it that runs now.
tree_ticks() {
    local sum p
    sum=$(cpu_ticks "$1")
    for p in $(wl_descendants "$1"); do sum=$((sum + $(cpu_ticks "$p"))); done
    echo "$sum"
}
percent() { awk -v t="$1" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }

declare -A SAVER_CPU SERVER_CPU
# Measures the saver started with wl_start_saver (WL_SAVER) and the server
# SERVER_PID, under the name NAME.
measure() {
    local name=$1 server=$2 s0 x0 s1 x1
    sleep 2
    s0=$(tree_ticks "$WL_SAVER")
    x0=$(cpu_ticks "$server")
    sleep "$SECONDS_MEASURED"
    s1=$(tree_ticks "$WL_SAVER")
    x1=$(cpu_ticks "$server")
    kill -0 "$WL_SAVER" 2>/dev/null || echo "  $name: the saver ended early: $(head -3 "$WL_WORK/saver.err")"
    kill -TERM "$WL_SAVER" 2>/dev/null
    wl_wait_exit "$WL_SAVER" 5
    SAVER_CPU[$name]=$(percent $((s1 - s0)))
    SERVER_CPU[$name]=$(percent $((x1 - x0)))
}

wl_setup 1920x1080
for erase in 0 1; do
    wl_settings "$erase" 1001 0 0
    wl_start_saver
    if wl_wait_programs 1 10 >/dev/null; then
        measure "wayland-$erase" "$WL_SWAY"
    else
        echo "EraseFlag=$erase: the saver did not show on sway: $(head -3 "$WL_WORK/saver.err")"
        kill -TERM "$WL_SAVER" 2>/dev/null
        wl_wait_exit "$WL_SAVER" 5
    fi
done

# Xvfb, as bench/x11_bench.sh starts it, for the X11 figures of this run.
fifo="$WL_WORK/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset 9>"$fifo" >/dev/null 2>&1 &
xvfb=$!
WL_PIDS+=("$xvfb")
read -r -t 10 n <"$fifo" || { echo "Xvfb did not start"; exit 1; }
for erase in 0 1; do
    wl_settings "$erase" 1001 0 0
    # The X11 saver, on Xvfb, though a Wayland display is there.
    wl_start_saver DISPLAY=":$n" PELORIN_VIDEO=x11
    if wl_wait_until 10 eval '[ -s "$WL_HOME/shown" ]'; then
        measure "x11-$erase" "$xvfb"
    else
        echo "EraseFlag=$erase: the saver did not show on Xvfb: $(head -3 "$WL_WORK/saver.err")"
    fi
done

echo "pelorin.scr /s at 1920x1080 over $SECONDS_MEASURED s, % of a core (the saver: keeper and programs)"
printf '  %-12s %12s %12s %12s %12s\n' "" "sway saver" "sway itself" "X11 saver" "Xvfb"
for erase in 0 1; do
    printf '  %-12s %12s %12s %12s %12s\n' "EraseFlag=$erase" "${SAVER_CPU[wayland-$erase]:--}" \
        "${SERVER_CPU[wayland-$erase]:--}" "${SAVER_CPU[x11-$erase]:--}" "${SERVER_CPU[x11-$erase]:--}"
done
