#!/bin/bash
# What a monitor costs: pelorin.scr /s on Xvfb with one 1920x1080 monitor,
# then with two side by side (3840x1080 split by xrandr --setmonitor), and
# for each, over SECONDS (default 10) of steady animation from 2 seconds
# after start, the CPU time of the keeper and its programs together and
# their proportional memory (the shared images counted once). Two monitors
# should cost no more than twice one.
#
#   bash bench/x11_monitors_bench.sh path/to/pelorin.scr [SECONDS]
set -u
SCR=${1:?usage: x11_monitors_bench.sh path/to/pelorin.scr [SECONDS]}
SECONDS_MEASURED=${2:-10}
command -v Xvfb >/dev/null && command -v xrandr >/dev/null || { echo "SKIP: Xvfb or xrandr is missing"; exit 0; }
HZ=$(getconf CLK_TCK)
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
export PELORIN_WINDIR="$WORK/windows"
mkdir -p "$PELORIN_WINDIR"
printf '[ScreenSaver.Pelorin]\r\nEraseFlag=1\r\nBoundFlag=1002\r\nPWProtected=0\r\n' >"$PELORIN_WINDIR/control.ini"

# The keeper and its children.
family() { echo "$1" $(pgrep -P "$1"); }
cpu_ticks() { local t=0 p; for p in $(family "$1"); do t=$((t + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0))); done; echo $t; }
pss_kb() { local t=0 p; for p in $(family "$1"); do t=$((t + $(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0))); done; echo $t; }

run() {
    local label=$1 size=$2 monitors=$3 n=""
    local fifo="$WORK/fd.$monitors"
    mkfifo "$fifo"
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$fifo" >/dev/null 2>&1 &
    local xvfb=$!
    PIDS+=($xvfb)
    read -r -t 10 n <"$fifo"
    export DISPLAY=":$n"
    if [ "$monitors" = 2 ]; then
        xrandr --setmonitor a 1920/508x1080/286+0+0 none >/dev/null
        xrandr --setmonitor b 1920/508x1080/286+1920+0 none >/dev/null
    fi
    PELORIN_VIDEO=x11 "$SCR" /s 2>/dev/null &
    local saver=$!
    PIDS+=($saver)
    sleep 2
    local c0 c1 programs
    programs=$(pgrep -P "$saver" | wc -l)
    c0=$(cpu_ticks "$saver")
    sleep "$SECONDS_MEASURED"
    c1=$(cpu_ticks "$saver")
    printf '%-22s programs %d  CPU %5.1f %%  memory (PSS) %6d KiB\n' "$label" "$programs" \
        "$(echo "($c1 - $c0) * 100 / $HZ / $SECONDS_MEASURED" | bc -l)" "$(pss_kb "$saver")"
    kill "$saver" "$xvfb" 2>/dev/null
    wait "$saver" "$xvfb" 2>/dev/null
}

run "one 1920x1080" 1920x1080 1
run "two 1920x1080" 3840x1080 2
