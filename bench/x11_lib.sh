# Shared steps of the benches on Xvfb: each sources this file after setting
# SCR (the saver to run). Sets up WORK, a directory removed at the end, and
# PIDS, the processes ended then.
WORK=$(mktemp -d)
PIDS=()
bench_cleanup() {
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap bench_cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR + 1) / 2)]; else print "?" }'; }
# The keeper's child (the program that draws), or nothing without a keeper.
child_of() { pgrep -P "$1" 2>/dev/null | head -1; }

# Starts Xvfb at SIZE (WxH) on a free display: XVFB is its pid, DISPLAY is
# exported. With "pattern", a patterned desktop, something to keep.
start_server() {
    local fifo="$WORK/displayfd.$1" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset 9>"$fifo" >/dev/null 2>&1 &
    XVFB=$!
    PIDS+=("$XVFB")
    read -r -t 10 n <"$fifo" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$n"
    [ "${2:-}" = pattern ] && xsetroot -mod 16 16 -fg '#c04000' -bg '#3060a0'
    return 0
}

stop_server() {
    kill "$XVFB" 2>/dev/null
    wait "$XVFB" 2>/dev/null
}

# Writes an unprotected control.ini with EraseFlag ERASE into DIR.
settings() {
    mkdir -p "$1"
    printf '[ScreenSaver.Pelorin]\r\nEraseFlag=%s\r\nBoundFlag=1001\r\nPaletteMode=0\r\nPWProtected=0\r\n' \
        "$2" >"$1/control.ini"
}

# Starts the saver with the Windows directory WINDIR, its standard error to
# ERR, its statistics on (the exec time in PELORIN_STATS_T0) and the extra
# "VAR=value" settings given; SAVER is its pid.
start_saver() {
    local windir=$1 err=$2
    shift 2
    (
        export PELORIN_WINDIR="$windir" PELORIN_STATS=1 PELORIN_VIDEO=x11 "$@"
        PELORIN_STATS_T0=$EPOCHREALTIME exec "$SCR" /s
    ) 2>"$err" &
    SAVER=$!
    PIDS+=("$SAVER")
}

# Ends the saver of pid PID with a key, as a user would.
end_saver() {
    xdotool key Escape
    wait "$1"
}
