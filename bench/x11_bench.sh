#!/bin/bash
# What the saver costs on a real X server: runs pelorin.scr /s on Xvfb at
# 1920x1080 and 3840x2160 (and at 3840x2160 with display scale 2, the same
# saver twice the size) and prints, against the goals:
# - the start-up, as the median of several runs from the exec of
#   pelorin.scr: until the screen is covered and both grabs are held (the
#   keeper's cover; without a keeper, the saver window), and until the first
#   ball frame reached the server;
# - for EraseFlag 0 and 1 (falling mode), over SECONDS (default 20) of
#   steady animation that start 2 seconds after the saver showed: the CPU
#   time of the saver (keeper and child together) and of the X server, the
#   saver's peak memory, the bytes handed to the server per tick;
# - what the keeper itself costs while the saver runs: CPU, wake-ups (it
#   presents each tick), resident memory (all of it, proportional, private),
#   both processes' proportional memory (the shared images counted once)
#   and, given the malloc counter of the tests, its allocations between two
#   points of a run.
#
#   bash bench/x11_bench.sh path/to/pelorin.scr [SECONDS [path/to/libmalloc_counter.so]]
set -u
SCR=${1:?usage: x11_bench.sh path/to/pelorin.scr [SECONDS [libmalloc_counter.so]]}
SECONDS_MEASURED=${2:-20}
MALLOC_COUNTER=${3:-}
STARTS=${PELORIN_BENCH_STARTS:-7}
for t in Xvfb xdotool; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is not installed"; exit 0; }
done
HZ=$(getconf CLK_TCK)
source "$(dirname "$0")/x11_lib.sh"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
vm_hwm_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
wakeups() { awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v + n }' "/proc/$1/status" 2>/dev/null || echo 0; }
# The times it went to sleep by itself (a busy machine preempts it besides).
sleeps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Where the resident memory is: private, file (shared libraries), shared images.
rss_parts() {
    awk '/RssAnon/ { a = $2 } /RssFile/ { f = $2 } /RssShmem/ { s = $2 }
         END { printf "anonymous %d MiB, files %d MiB, shared memory %d MiB", a / 1024, f / 1024, s / 1024 }' \
        "/proc/$1/status" 2>/dev/null
}
# Resident, proportional and private (clean and dirty) memory in KiB.
memory_kb() {
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_Clean:/ { c = $2 } /^Private_Dirty:/ { d = $2 }
         END { print r, p, c + d }' "/proc/$1/smaps_rollup" 2>/dev/null
}
secs() { awk -v t="$1" -v hz="$HZ" 'BEGIN { printf "%.3f", t / hz }'; }
percent() { awk -v t="$1" -v hz="$HZ" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
FAILED=0
goal() {
    if [ "$2" = 1 ]; then echo "    ok    $1"; else echo "    MISS  $1"; FAILED=1; fi
}

# Start-ups of the saver, EraseFlag 1: the median times to the cover and to
# the first frame.
startups() {
    local size=$1 i cover first
    local windir="$WORK/win-start-$size"
    settings "$windir" 1
    : >"$WORK/covers"
    : >"$WORK/firsts"
    for i in $(seq "$STARTS"); do
        start_saver "$windir" "$WORK/start.$i"
        sleep 1.5
        end_saver "$SAVER"
        cover=$(awk '/stats: cover up/ { print $(NF - 1) }' "$WORK/start.$i")
        # Without a keeper the saver window covers the screen, the grabs
        # taken before it.
        [ -n "$cover" ] || cover=$(awk '/stats: saver window shown/ { print $(NF - 1) }' "$WORK/start.$i")
        first=$(awk '/first frame/ { print $5 }' "$WORK/start.$i")
        echo "${cover:-999}" >>"$WORK/covers"
        echo "${first:-999}" >>"$WORK/firsts"
    done
    local cover_median first_median first_limit
    cover_median=$(median <"$WORK/covers")
    first_median=$(median <"$WORK/firsts")
    first_limit=$([ "$size" = 1920x1080 ] && echo 60 || echo 150)
    echo "$size start-up, median of $STARTS runs from the exec"
    echo "  covered, both grabs held  $cover_median ms (runs: $(tr '\n' ' ' <"$WORK/covers"))"
    echo "  first ball frame          $first_median ms (runs: $(tr '\n' ' ' <"$WORK/firsts"))"
    goal "covered and grabbed within 15 ms" "$(awk -v f="$cover_median" 'BEGIN { print (f <= 15) }')"
    goal "first frame within $first_limit ms" "$(awk -v f="$first_median" -v l="$first_limit" 'BEGIN { print (f <= l) }')"
}

declare -A TICK_CPU SERVER_CPU
steady() {
    local size=$1 erase=$2 scale=$3 w=${1%x*} h=${1#*x}
    local windir="$WORK/win-$size-$erase-$scale"
    settings "$windir" "$erase"
    start_saver "$windir" "$WORK/stats" PELORIN_SCALE="$scale"
    local pid=$SAVER
    sleep 2
    local child k0 k1 s0 x0 s1 x1 c0 c1 hwm wake0 wake1 sleep0 sleep1 kmem
    child=$(child_of "$pid")
    k0=$(cpu_ticks "$pid")
    c0=0
    [ -n "$child" ] && c0=$(cpu_ticks "$child")
    x0=$(cpu_ticks "$XVFB")
    wake0=$(wakeups "$pid")
    sleep0=$(sleeps "$pid")
    sleep "$SECONDS_MEASURED"
    k1=$(cpu_ticks "$pid")
    c1=0
    [ -n "$child" ] && c1=$(cpu_ticks "$child")
    x1=$(cpu_ticks "$XVFB")
    wake1=$(wakeups "$pid")
    sleep1=$(sleeps "$pid")
    hwm=$(vm_hwm_kb "${child:-$pid}")
    kmem=$(memory_kb "$pid")
    local cmem=""
    [ -n "$child" ] && cmem=$(memory_kb "$child")
    local parts
    parts=$(rss_parts "${child:-$pid}")
    end_saver "$pid"
    local status=$?
    local whole partial_mean partial_max
    whole=$(awk '/whole-window presents/ { print $5 }' "$WORK/stats" | tr -d ,)
    partial_mean=$(awk '/partial presents/ { print $11 }' "$WORK/stats")
    partial_max=$(awk '/partial presents/ { print $13 }' "$WORK/stats")
    local saver=$((k1 - k0 + c1 - c0)) server=$((x1 - x0))
    local screen_bytes=$((w * h * 4)) block=$((192 * 320 * 4 * scale * scale))
    # The ball's three bitmaps (image, mask, scratch) hold a block each, at
    # device resolution: scale x scale times the pixels of scale 1.
    local limit_kb=$(((2 * screen_bytes + 6 * 1024 * 1024 + 3 * (block - 192 * 320 * 4)) / 1024))
    TICK_CPU[$size-$erase-$scale]=$saver
    SERVER_CPU[$size-$erase-$scale]=$server
    echo "$size scale $scale EraseFlag=$erase (exit $status)"
    echo "  saver CPU       $(secs "$saver") s over ${SECONDS_MEASURED} s = $(percent "$saver" "$SECONDS_MEASURED") % of a core (keeper and child)"
    echo "  X server CPU    $(secs "$server") s over ${SECONDS_MEASURED} s = $(percent "$server" "$SECONDS_MEASURED") % of a core"
    echo "  peak memory     $((hwm / 1024)) MiB (VmHWM of the program; screen $((screen_bytes / 1048576)) MiB); now $parts"
    echo "  per tick        mean ${partial_mean:-?} bytes, max ${partial_max:-?} bytes (block $block); whole-window presents ${whole:-?}"
    goal "saver at most 0.3 % of a core" "$(awk -v t="$saver" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { print (t / hz <= 0.003 * s) }')"
    goal "X server at most 0.3 % of a core" "$(awk -v t="$server" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { print (t / hz <= 0.003 * s) }')"
    goal "a tick sends no more than its block" "$([ "${partial_max:-999999999}" -le "$block" ] && echo 1 || echo 0)"
    goal "peak memory at most 2 screens + 6 MiB + the larger blocks ($((limit_kb / 1024)) MiB)" "$([ "$hwm" -le "$limit_kb" ] && echo 1 || echo 0)"
    if [ -n "$child" ]; then
        local rss pss private crss cpss cprivate presents wakes
        read -r rss pss private <<<"$kmem"
        read -r crss cpss cprivate <<<"$cmem"
        wakes=$((wake1 - wake0))
        # The keeper presents each tick: one wake-up for each, and two a
        # second for its ping (its timer, the answer). Presents of the whole
        # run, spread over it: the start's slower second makes that a little
        # low, so a third a second is allowed.
        presents=$(($(awk '/whole-window presents/ { w = $5 } /partial presents/ { p = $5 } END { print w + p }' "$WORK/stats" | tr -d ,) * SECONDS_MEASURED / (SECONDS_MEASURED + 2)))
        echo "  keeper          CPU $(secs $((k1 - k0))) s, $wakes wake-ups, $((sleep1 - sleep0)) of them from its own sleep ($(((sleep1 - sleep0) / SECONDS_MEASURED)) a second, for about $((presents / SECONDS_MEASURED)) presents a second); resident $rss KiB, proportional $pss KiB, private $private KiB"
        echo "  both processes  proportional $((pss + cpss)) KiB (the shared images counted once), private $((private + cprivate)) KiB"
        goal "the keeper's own memory under 2 MiB (private)" "$([ "${private:-99999}" -lt 2048 ] && echo 1 || echo 0)"
        goal "the keeper wakes once a present and twice a second" "$([ $((sleep1 - sleep0)) -le $((presents + 3 * SECONDS_MEASURED)) ] && echo 1 || echo 0)"
    fi
}

# The keeper's mallocs while the saver runs: its count read twice, 2 s
# after the start and SECONDS later (on SIGUSR1, which the counter answers);
# equal when it allocates nothing meanwhile.
keeper_allocations() {
    [ -n "$MALLOC_COUNTER" ] || return 0
    local windir="$WORK/win-malloc" first second
    settings "$windir" 0
    start_saver "$windir" "$WORK/malloc" LD_PRELOAD="$MALLOC_COUNTER" MALLOC_COUNTER_SIGUSR1=1
    sleep 2
    [ -n "$(child_of "$SAVER")" ] || { echo "  (no keeper: allocations not measured)"; end_saver "$SAVER"; return 0; }
    kill -USR1 "$SAVER"
    sleep "$SECONDS_MEASURED"
    kill -USR1 "$SAVER"
    sleep 0.2
    end_saver "$SAVER"
    first=$(awk '/malloc calls now/ { print $4; exit }' "$WORK/malloc")
    second=$(awk '/malloc calls now/ { n = $4 } END { print n }' "$WORK/malloc")
    echo "keeper allocations: ${first:-?} after 2 s, ${second:-?} after $((2 + SECONDS_MEASURED)) s"
    goal "the keeper allocates nothing while the saver runs" \
        "$([ -n "$first" ] && [ "$first" = "$second" ] && [ "$(grep -c 'malloc calls now' "$WORK/malloc")" = 2 ] && echo 1 || echo 0)"
}

for size in 1920x1080 3840x2160; do
    start_server "$size" pattern
    startups "$size"
    for erase in 0 1; do steady "$size" "$erase" 1; done
    if [ "$size" = 3840x2160 ]; then
        for erase in 0 1; do steady "$size" "$erase" 2; done
    fi
    [ "$size" = 1920x1080 ] && keeper_allocations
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
