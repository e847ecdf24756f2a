# Helpers for the tests of one program per monitor: the windows that the
# program of monitor N (0 first) shows, from its own trace.

# "ROLE WxH+X+Y" a line, on that program's monitor; nothing while it runs
# no saver.
mon_trace() {
    local f="$X11_WORK/shown" pid
    [ "$1" -gt 0 ] && f="$f.$1"
    [ -f "$f" ] || return 0
    pid=$(awk 'NR == 1 && $1 == "pid" { print $2 }' "$f")
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    awk 'NR > 1 { printf "%s %dx%d+%d+%d\n", $1, $4, $5, $2, $3 }' "$f"
}

# The prompt (the first window over the saver) of monitor N, "W H X Y".
mon_prompt() { mon_trace "$1" | awk '$1 == "over" { print $2; exit }' | tr 'x+' '  '; }

# Waits up to SECONDS for a prompt on monitor N.
mon_prompt_within() {
    local i
    for i in $(seq $(($2 * 10))); do
        [ -n "$(mon_prompt "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# The number of the keeper's children that run.
mon_programs() { pgrep -P "$X11_SAVER" 2>/dev/null | wc -l; }

# Waits up to SECONDS until COUNT programs run, each with its saver shown.
mon_wait_programs() {
    local count=$1 i n
    for i in $(seq $(($2 * 10))); do
        n=0
        for m in $(seq 0 $((count - 1))); do mon_trace "$m" | grep -q '^saver ' && n=$((n + 1)); done
        [ "$(mon_programs)" = "$count" ] && [ "$n" = "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

# True when "W H X Y" lies wholly inside a monitor of MW x MH.
mon_inside() {
    local w h x y
    read -r w h x y <<<"$1"
    [ -n "$y" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]
}
