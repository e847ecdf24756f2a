#!/bin/bash
# The saver beside its floor and its peers, measured in the same run on
# Xvfb, each figure as a ratio:
# - bytes sent per tick at 1920x1080, against the floor client
#   (bench/floor/floor_client.cpp: the same ball square, only the union of
#   its old and new squares each tick);
# - CPU per tick, program and X server, 1920x1080, EraseFlag 0 and 1,
#   against the floor client and the X server under it: the median of
#   ROUNDS rounds of SECONDS each, the saver's and the floor's interleaved,
#   with their spread (min..max) under the table;
# - exec to covered with both grabs held, 1920x1080 and 3840x2160, against
#   slock, both seen by bench/floor/cover_probe.cpp (medians, interleaved);
# - exec to the first ball frame against the floor client's first draw and
#   the goals (30 ms, 60 ms);
# - memory at 3840x2160, EraseFlag 0: keeper, program and the X server's
#   growth (proportional set sizes less shared memory), and the keeper's
#   shared-memory segments, resident, in screen copies; the parts under the
#   table.
#
#   bash bench/floor_bench.sh BUILD_DIR [SECONDS]   (SECONDS a round, 6)
# PELORIN_BENCH_ROUNDS: rounds of each for the CPU figures (3);
# PELORIN_BENCH_STARTS: starts of each for the startup figures (7).
# slock comes from bench/setup.sh, run here when it is missing.
set -u
BUILD=${1:?usage: floor_bench.sh BUILD_DIR [SECONDS]}
SECONDS_MEASURED=${2:-6}
ROUNDS=${PELORIN_BENCH_ROUNDS:-3}
STARTS=${PELORIN_BENCH_STARTS:-7}
# The floor's round leaves out a second, so a round needs two.
[[ $SECONDS_MEASURED =~ ^[0-9]+$ && $SECONDS_MEASURED -ge 2 ]] || { echo "SECONDS: a whole number, 2 or more"; exit 2; }
[[ $ROUNDS =~ ^[0-9]+$ && $ROUNDS -ge 1 ]] || { echo "PELORIN_BENCH_ROUNDS: a whole number, 1 or more"; exit 2; }
[[ $STARTS =~ ^[0-9]+$ && $STARTS -ge 1 ]] || { echo "PELORIN_BENCH_STARTS: a whole number, 1 or more"; exit 2; }
# PELORIN_BENCH_SCR: another build's saver, against the same floor and peers.
SCR=${PELORIN_BENCH_SCR:-$BUILD/bin/pelorin.scr}
FLOOR="$BUILD/bench/floor_client"
PROBE="$BUILD/bench/cover_probe"
HERE=$(dirname "$0")
for t in Xvfb xdotool "$FLOOR" "$PROBE"; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 0; }
done
command -v slock >/dev/null || bash "$HERE/setup.sh" || { echo "SKIP: slock cannot be installed"; exit 0; }
source "$HERE/x11_lib.sh"
# A binary with file capabilities cannot run where new privileges are
# refused (a container): slock then runs as a plain copy, as root.
SLOCK=$(command -v slock)
if ! "$SLOCK" -v >/dev/null 2>&1; then
    cp "$SLOCK" "$WORK/slock"
    SLOCK="$WORK/slock"
fi

# Run time in ns of a process, all its threads.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
# What a process holds of its own (its proportional set less the shared
# memory in it), and the shared-memory segments that a process made, counted
# once whether any process maps them now or not (a segment that nobody maps
# still holds its pages).
own_kb() { awk '/^Pss:/ { p = $2 } /^Pss_Shmem:/ { s = $2 } END { print p - s }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
segments_kb() { awk -v pid="$1" 'NR > 1 && $5 == pid { s += $15 } END { printf "%d\n", s / 1024 }' /proc/sysvipc/shm; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }'; }

# Interleaved starts of slock and the saver (EraseFlag 1), each seen by the
# probe; the saver's first frame from its own stats, the floor's first draw.
declare -A COVER PEER FIRST FLOOR_FIRST
startups() {
    local size=$1 pid windir="$WORK/win-start"
    settings "$windir" 1
    : >"$WORK/s" ; : >"$WORK/p" ; : >"$WORK/f" ; : >"$WORK/ff"
    for _ in $(seq "$STARTS"); do
        "$PROBE" "$SLOCK" >"$WORK/o" 2>/dev/null
        awk '/grabbed/ { print ($2 + 0 > $5 + 0 ? $2 : $5) }' "$WORK/o" >>"$WORK/s"
        kill "$(awk '/^pid/ { print $2 }' "$WORK/o")" 2>/dev/null
        sleep 0.3
        PELORIN_WINDIR="$windir" PELORIN_VIDEO=x11 PELORIN_STATS=1 "$PROBE" "$SCR" /s >"$WORK/o" 2>"$WORK/e" &
        pid=$!
        sleep 1.5
        xdotool key Escape
        wait "$pid"
        sleep 0.3
        awk '/grabbed/ { print ($2 + 0 > $5 + 0 ? $2 : $5) }' "$WORK/o" >>"$WORK/p"
        # The probe's clock starts at its fork; the saver's at its exec.
        awk '/first frame/ { print $5 }' "$WORK/e" >>"$WORK/f"
        PELORIN_STATS_T0=$EPOCHREALTIME "$FLOOR" 0.3 | awk '{ print $3 }' >>"$WORK/ff"
    done
    COVER[$size]=$(median <"$WORK/p")
    PEER[$size]=$(median <"$WORK/s")
    FIRST[$size]=$(median <"$WORK/f")
    FLOOR_FIRST[$size]=$(median <"$WORK/ff")
}

# A round of the saver: its CPU (program and X server) per tick over
# SECONDS once it has settled, added to the file $WORK/cpu-KEY. With
# "first", also its bytes per tick and its memory, against the X server's
# own memory XOWN0 before the round.
declare -A CPU FLOOR_CPU BYTES FLOOR_BYTES MEMORY KEEPER_KB PROGRAM_KB SEGMENTS_KB XGROWTH_KB
saver_round() {
    local key=$1 windir=$2 first=${3:-} xown0=${4:-0} pid child x0 x1 k0 k1 c0 c1 keeper program segments xgrowth
    start_saver "$windir" "$WORK/stats"
    pid=$SAVER
    sleep 2
    child=$(child_of "$pid")
    x0=$(run_ns "$XVFB"); k0=$(run_ns "$pid"); c0=$(run_ns "$child")
    sleep "$SECONDS_MEASURED"
    x1=$(run_ns "$XVFB"); k1=$(run_ns "$pid"); c1=$(run_ns "$child")
    if [ "$first" = first ]; then
        keeper=$(own_kb "$pid"); program=$(own_kb "$child"); segments=$(segments_kb "$pid")
        xgrowth=$(($(own_kb "$XVFB") - xown0))
        # A server that let go of an earlier client's memory meanwhile does
        # not make the saver's figure smaller.
        [ "$xgrowth" -lt 0 ] && xgrowth=0
        KEEPER_KB[$key]=$keeper; PROGRAM_KB[$key]=$program
        SEGMENTS_KB[$key]=$segments; XGROWTH_KB[$key]=$xgrowth
        MEMORY[$key]=$((keeper + program + segments + xgrowth))
    fi
    end_saver "$pid" 2>/dev/null
    # The saver's timer ticks 20 times a second.
    echo $(((k1 - k0 + c1 - c0 + x1 - x0) / (SECONDS_MEASURED * 20) / 1000)) >>"$WORK/cpu-$key"
    [ "$first" = first ] && BYTES[$key]=$(awk '/partial presents/ { print $11 }' "$WORK/stats")
    return 0
}

# A round of the floor client: its CPU and the X server's per tick, the
# first and last half second left out, added to $WORK/floor-cpu-KEY.
floor_round() {
    local key=$1 pid x0 x1 p0 p1
    "$FLOOR" "$SECONDS_MEASURED" >"$WORK/floor" &
    pid=$!
    sleep 0.5
    x0=$(run_ns "$XVFB"); p0=$(run_ns "$pid")
    sleep $((SECONDS_MEASURED - 1))
    x1=$(run_ns "$XVFB"); p1=$(run_ns "$pid")
    wait "$pid"
    echo $(((p1 - p0 + x1 - x0) / ((SECONDS_MEASURED - 1) * 20) / 1000)) >>"$WORK/floor-cpu-$key"
}

# ROUNDS of the saver and of the floor, interleaved (saver, floor, saver,
# ...), so that a slow stretch of the machine falls on both: the medians of
# each; the bytes per tick and the memory from the saver's first round.
steady() {
    local key=$1-$2 windir="$WORK/win-$1-$2" xown0 r
    settings "$windir" "$2"
    xown0=$(own_kb "$XVFB")
    : >"$WORK/cpu-$key"; : >"$WORK/floor-cpu-$key"
    saver_round "$key" "$windir" first "$xown0"
    floor_round "$key"
    FLOOR_BYTES[$key]=$(awk '{ print $NF }' "$WORK/floor")
    for ((r = 2; r <= ROUNDS; r++)); do
        saver_round "$key" "$windir"
        floor_round "$key"
    done
    CPU[$key]=$(median <"$WORK/cpu-$key")
    FLOOR_CPU[$key]=$(median <"$WORK/floor-cpu-$key")
}

# The memory alone: one round of the saver, its CPU not reported.
memory() {
    local key=$1-$2 windir="$WORK/win-$1-$2"
    settings "$windir" "$2"
    saver_round "$key" "$windir" first "$(own_kb "$XVFB")"
}

# The least and the most of the rounds in FILE.
spread() { sort -n "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) print lo ".." hi; else print "?" }'; }

start_server 1920x1080 pattern
startups 1920x1080
for erase in 0 1; do steady 1920x1080 "$erase"; done
stop_server
start_server 3840x2160 pattern
startups 3840x2160
memory 3840x2160 0
stop_server

screen4k=$((3840 * 2160 * 4 / 1024))
mem=${MEMORY[3840x2160-0]}
printf '%-46s %14s %14s %8s  %s\n' figure Pelorin "floor/peer" ratio goal
row() { printf '%-46s %14s %14s %8s  %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4"; }
row "bytes per tick, 1080p (floor client)" "${BYTES[1920x1080-0]:-?}" "${FLOOR_BYTES[1920x1080-0]:-?}" "<= 1.25"
row "CPU us per tick, 1080p EraseFlag 0 (floor)" "${CPU[1920x1080-0]}" "${FLOOR_CPU[1920x1080-0]}" "<= 1.3"
row "CPU us per tick, 1080p EraseFlag 1 (floor)" "${CPU[1920x1080-1]}" "${FLOOR_CPU[1920x1080-1]}" "<= 1.3"
row "exec -> covered + grabs ms, 1080p (slock)" "${COVER[1920x1080]}" "${PEER[1920x1080]}" "<= 1"
row "exec -> covered + grabs ms, 4K (slock)" "${COVER[3840x2160]}" "${PEER[3840x2160]}" "<= 1"
row "exec -> first ball ms, 1080p (floor's draw)" "${FIRST[1920x1080]}" "${FLOOR_FIRST[1920x1080]}" "<= 30 ms: $(ratio "${FIRST[1920x1080]}" 30) of it"
row "exec -> first ball ms, 4K (floor's draw)" "${FIRST[3840x2160]}" "${FLOOR_FIRST[3840x2160]}" "<= 60 ms: $(ratio "${FIRST[3840x2160]}" 60) of it"
row "memory KiB, 4K EraseFlag 0 (one screen)" "$mem" "$screen4k" "<= 1.5 screens + 10 MiB: $(ratio "$mem" $((screen4k * 3 / 2 + 10240))) of it"
printf '\nCPU us per tick over %d rounds of %d s, min..max (the table: medians):\n' "$ROUNDS" "$SECONDS_MEASURED"
for erase in 0 1; do
    printf '  EraseFlag %d: Pelorin %s, floor %s\n' "$erase" \
        "$(spread "$WORK/cpu-1920x1080-$erase")" "$(spread "$WORK/floor-cpu-1920x1080-$erase")"
done
k=3840x2160-0
printf 'memory KiB, 4K EraseFlag 0: keeper own %s, program own %s, keeper shared segments %s, X server growth %s\n' \
    "${KEEPER_KB[$k]:-?}" "${PROGRAM_KB[$k]:-?}" "${SEGMENTS_KB[$k]:-?}" "${XGROWTH_KB[$k]:-?}"
