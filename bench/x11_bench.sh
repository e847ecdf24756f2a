#!/bin/bash
# What the saver costs on a real X server: runs pelorin.scr /s on Xvfb at
# 1920x1080 and 3840x2160, and at 3840x2160 with display scale 2 (the same
# saver twice the size), with EraseFlag 0 and 1 (falling mode), and prints
# for each run the CPU time of the saver and of the X server, the saver's
# peak memory, the bytes handed to the server per tick and the time to the
# first painted frame, against the goals.
#
#   bash bench/x11_bench.sh path/to/pelorin.scr [SECONDS]
#
# CPU is measured over SECONDS (default 20) of steady animation that start
# 2 seconds after the saver showed; the start-up (reading the screen, the
# first full paint) is printed apart.
set -u
SCR=${1:?usage: x11_bench.sh path/to/pelorin.scr [SECONDS]}
SECONDS_MEASURED=${2:-20}
for t in Xvfb xdotool; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is not installed"; exit 0; }
done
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

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
vm_hwm_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Where the resident memory is: private, file (shared libraries), shared images.
rss_parts() {
    awk '/RssAnon/ { a = $2 } /RssFile/ { f = $2 } /RssShmem/ { s = $2 }
         END { printf "anonymous %d MiB, files %d MiB, shared memory %d MiB", a / 1024, f / 1024, s / 1024 }' \
        "/proc/$1/status" 2>/dev/null
}
secs() { awk -v t="$1" -v hz="$HZ" 'BEGIN { printf "%.3f", t / hz }'; }
percent() { awk -v t="$1" -v hz="$HZ" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }

start_server() {
    local fifo="$WORK/displayfd.$1" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset 9>"$fifo" >/dev/null 2>&1 &
    XVFB=$!
    PIDS+=("$XVFB")
    read -r -t 10 n <"$fifo" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$n"
    # Something to keep: a patterned desktop.
    xsetroot -mod 16 16 -fg '#c04000' -bg '#3060a0'
}

stop_server() {
    kill "$XVFB" 2>/dev/null
    wait "$XVFB" 2>/dev/null
}

declare -A TICK_CPU SERVER_CPU
FAILED=0
goal() {
    if [ "$2" = 1 ]; then echo "    ok    $1"; else echo "    MISS  $1"; FAILED=1; fi
}

run() {
    local size=$1 erase=$2 scale=$3 w=${1%x*} h=${1#*x}
    local windir="$WORK/win-$size-$erase-$scale"
    mkdir -p "$windir"
    printf '[ScreenSaver.Pelorin]\r\nEraseFlag=%s\r\nBoundFlag=1001\r\nPaletteMode=0\r\nPWProtected=0\r\n' \
        "$erase" >"$windir/control.ini"
    PELORIN_WINDIR="$windir" PELORIN_STATS=1 PELORIN_VIDEO=x11 PELORIN_SCALE="$scale" "$SCR" /s 2>"$WORK/stats" &
    local pid=$!
    PIDS+=("$pid")
    sleep 2
    local s0 x0 s1 x1 hwm
    s0=$(cpu_ticks "$pid")
    x0=$(cpu_ticks "$XVFB")
    sleep "$SECONDS_MEASURED"
    s1=$(cpu_ticks "$pid")
    x1=$(cpu_ticks "$XVFB")
    hwm=$(vm_hwm_kb "$pid")
    local parts
    parts=$(rss_parts "$pid")
    xdotool key Escape
    wait "$pid"
    local status=$?
    local first whole partial_mean partial_max steps
    first=$(awk '/first frame/ { print $5 }' "$WORK/stats")
    steps=$(awk '/stats: .* at [0-9.]+ ms$/ { sub(/.*stats: /, ""); printf "%s%s", sep, $0; sep = ", " }' "$WORK/stats")
    whole=$(awk '/whole-window presents/ { print $5 }' "$WORK/stats" | tr -d ,)
    partial_mean=$(awk '/partial presents/ { print $11 }' "$WORK/stats")
    partial_max=$(awk '/partial presents/ { print $13 }' "$WORK/stats")
    local saver=$((s1 - s0)) server=$((x1 - x0))
    local screen_bytes=$((w * h * 4)) block=$((192 * 320 * 4 * scale * scale))
    # The ball's three bitmaps (image, mask, scratch) hold a block each, at
    # device resolution: scale x scale times the pixels of scale 1.
    local limit_kb=$(((2 * screen_bytes + 6 * 1024 * 1024 + 3 * (block - 192 * 320 * 4)) / 1024))
    TICK_CPU[$size-$erase-$scale]=$saver
    SERVER_CPU[$size-$erase-$scale]=$server
    echo "$size scale $scale EraseFlag=$erase (exit $status)"
    echo "  saver CPU       $(secs "$saver") s over ${SECONDS_MEASURED} s = $(percent "$saver" "$SECONDS_MEASURED") % of a core; start-up $(secs "$s0") s"
    echo "  X server CPU    $(secs "$server") s over ${SECONDS_MEASURED} s = $(percent "$server" "$SECONDS_MEASURED") % of a core"
    echo "  peak memory     $((hwm / 1024)) MiB (VmHWM; screen $((screen_bytes / 1048576)) MiB); now $parts"
    echo "  per tick        mean ${partial_mean:-?} bytes, max ${partial_max:-?} bytes (block $block); whole-window presents ${whole:-?}"
    echo "  first frame     ${first:-?} ms after start ($steps)"
    goal "saver at most 0.3 % of a core" "$(awk -v t="$saver" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { print (t / hz <= 0.003 * s) }')"
    goal "X server at most 0.3 % of a core" "$(awk -v t="$server" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { print (t / hz <= 0.003 * s) }')"
    goal "a tick sends no more than its block" "$([ "${partial_max:-999999999}" -le "$block" ] && echo 1 || echo 0)"
    goal "peak memory at most 2 screens + 6 MiB + the larger blocks ($((limit_kb / 1024)) MiB)" "$([ "$hwm" -le "$limit_kb" ] && echo 1 || echo 0)"
    goal "first frame within 60 ms" "$(awk -v f="${first:-999}" 'BEGIN { print (f <= 60) }')"
}

for size in 1920x1080 3840x2160; do
    start_server "$size"
    for erase in 0 1; do run "$size" "$erase" 1; done
    if [ "$size" = 3840x2160 ]; then
        for erase in 0 1; do run "$size" "$erase" 2; done
    fi
    stop_server
done

for erase in 0 1; do
    small=${TICK_CPU[1920x1080-$erase-1]} big=${TICK_CPU[3840x2160-$erase-1]}
    echo "tick cost EraseFlag=$erase: 3840x2160 $(secs "$big") s against 1920x1080 $(secs "$small") s"
    # Clock ticks are 10 ms: allow one of them besides the 20 %.
    goal "within 20 % of 1920x1080" "$(awk -v a="$small" -v b="$big" 'BEGIN { print (b <= a * 1.2 + 1) }')"
done
# At scale 2 a tick moves four times the pixels of a 1080p tick: the same
# logical picture on four times the device pixels. Printed side by side.
for erase in 0 1; do
    echo "EraseFlag=$erase, over ${SECONDS_MEASURED} s: 3840x2160 scale 2: saver $(secs "${TICK_CPU[3840x2160-$erase-2]}") s," \
        "X server $(secs "${SERVER_CPU[3840x2160-$erase-2]}") s; 1920x1080 scale 1: saver" \
        "$(secs "${TICK_CPU[1920x1080-$erase-1]}") s, X server $(secs "${SERVER_CPU[1920x1080-$erase-1]}") s"
done
[ "$FAILED" = 0 ] && echo "all goals met" || echo "some goals missed"
