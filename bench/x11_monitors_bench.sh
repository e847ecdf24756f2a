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
source "$(dirname "$0")/x11_lib.sh"
settings "$WORK/windows" 1

# The keeper and its children.
family() { echo "$1" $(pgrep -P "$1"); }
cpu_ticks() { local t=0 p; for p in $(family "$1"); do t=$((t + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0))); done; echo $t; }
pss_kb() { local t=0 p; for p in $(family "$1"); do t=$((t + $(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0))); done; echo $t; }

run() {
    local label=$1 size=$2 monitors=$3
    start_server "$size"
    if [ "$monitors" = 2 ]; then
        xrandr --setmonitor a 1920/508x1080/286+0+0 none >/dev/null
        xrandr --setmonitor b 1920/508x1080/286+1920+0 none >/dev/null
    fi
    start_saver "$WORK/windows" /dev/null PELORIN_STATS=0
    local saver=$SAVER
    sleep 2
    local c0 c1 programs
    programs=$(pgrep -P "$saver" | wc -l)
    c0=$(cpu_ticks "$saver")
    sleep "$SECONDS_MEASURED"
    c1=$(cpu_ticks "$saver")
    printf '%-22s programs %d  CPU %5.1f %%  memory (PSS) %6d KiB\n' "$label" "$programs" \
        "$(echo "($c1 - $c0) * 100 / $HZ / $SECONDS_MEASURED" | bc -l)" "$(pss_kb "$saver")"
    kill "$saver" 2>/dev/null
    wait "$saver" 2>/dev/null
    stop_server
}

run "one 1920x1080" 1920x1080 1
run "two 1920x1080" 3840x1080 2
