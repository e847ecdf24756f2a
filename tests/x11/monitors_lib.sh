# Helpers for the tests of one program per monitor: the windows that the
# program of monitor N (0 first) shows, from its own trace.

# Splits the screen into RandR monitors, given as NAME GEOMETRY pairs in
# xrandr --setmonitor's form; skips the test where the server makes none.
mon_split() {
    while [ $# -ge 2 ]; do
        xrandr --setmonitor "$1" "$2" none >/dev/null 2>&1 ||
            { echo "SKIP: this X server makes no RandR monitors"; exit $X11_SKIP; }
        shift 2
    done
}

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

mon_prompt_shown() { [ -n "$(mon_prompt "$1")" ]; }
mon_prompt_gone() { [ -z "$(mon_prompt "$1")" ]; }

# Waits up to SECONDS for a prompt on monitor N.
mon_prompt_within() { x11_wait_until "$2" mon_prompt_shown "$1"; }

# The number of windows over the saver of monitor N: 1 for the prompt, 2
# with the notice over it.
mon_windows_over() { mon_trace "$1" | grep -vc '^saver '; }
mon_windows_over_are() { [ "$(mon_windows_over "$1")" = "$2" ]; }

# A key, then another each second, until a prompt comes on monitor N; up to
# SECONDS. A key within the guessing delay brings none.
mon_key_until_prompt() {
    local i
    for i in $(seq "$2"); do
        xdotool key a
        mon_prompt_within "$1" 1 && return 0
    done
    return 1
}

# The number of the keeper's children that run.
mon_programs() { pgrep -P "$X11_SAVER" 2>/dev/null | wc -l; }
mon_programs_are() { [ "$(mon_programs)" = "$1" ]; }

# True when the program of monitor N shows its saver.
mon_saver_shown() { mon_trace "$1" | grep -q '^saver '; }

# True when COUNT programs run, each with its saver shown.
mon_programs_shown() {
    local m
    mon_programs_are "$1" || return 1
    for m in $(seq 0 $(($1 - 1))); do mon_saver_shown "$m" || return 1; done
}

# Waits up to SECONDS until COUNT programs run, each with its saver shown.
mon_wait_programs() { x11_wait_until "$2" mon_programs_shown "$1"; }

# True when "W H X Y" lies wholly inside a monitor of MW x MH.
mon_inside() {
    local w h x y
    read -r w h x y <<<"$1"
    [ -n "$y" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]
}
