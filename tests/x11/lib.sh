# Shared steps of the X11 end-to-end tests. Each test sources this file and
# runs pelorin.scr (the path given as $1) on an Xvfb server of its own.

X11_SCR=${1:?usage: bash test_NAME.sh /path/to/pelorin.scr}
X11_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$X11_HERE/../support/waits.sh"
X11_PIDS=()
X11_FAILED=0

x11_log() { echo "[$(date +%T)] $*"; }
x11_fail() {
    echo "FAIL: $*"
    X11_FAILED=1
}
x11_pass() { echo "ok: $*"; }

x11_cleanup() {
    local i p
    # Clients first, the server (the first started) last.
    for ((i = ${#X11_PIDS[@]} - 1; i >= 0; --i)); do
        p=${X11_PIDS[i]}
        kill "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    [ -n "${X11_WORK:-}" ] && rm -rf "$X11_WORK"
}

# ctest reports this status as a skip, not a pass.
X11_SKIP=77

# Skips the test when the X tools are not installed.
x11_require_tools() {
    local t
    for t in Xvfb xdotool; do
        if ! command -v "$t" >/dev/null; then
            echo "SKIP: $t is not installed (apt-get install xvfb xdotool)"
            exit $X11_SKIP
        fi
    done
    for t in xwininfo import convert compare; do
        command -v "$t" >/dev/null || { echo "FAIL: $t is missing (x11-utils, imagemagick)"; exit 1; }
    done
}

# Starts Xvfb at WIDTHxHEIGHT on a free display and exports DISPLAY.
# -noreset keeps the root's background when the last other client leaves.
x11_start_server() {
    local size=$1 fifo="$X11_WORK/displayfd" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$fifo" >"$X11_WORK/xvfb.log" 2>&1 &
    X11_PIDS+=($!)
    # Many servers starting at once on a loaded machine each try display
    # numbers in turn until one is free: that may take a while.
    read -r -t 30 n <"$fifo" || true
    if [ -z "$n" ]; then
        echo "FAIL: Xvfb did not start"
        cat "$X11_WORK/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$n"
    x11_log "Xvfb on $DISPLAY at $size"
}

# Sets up the work directory, the server and the Windows directory.
x11_setup() {
    x11_require_tools
    X11_WORK=$(mktemp -d)
    trap x11_cleanup EXIT
    x11_start_server "${1:-800x600}"
    export PELORIN_WINDIR="$X11_WORK/windows"
    mkdir -p "$PELORIN_WINDIR"
    export PELORIN_VIDEO=x11
}

# Writes control.ini: EraseFlag BoundFlag PaletteMode PWProtected.
x11_settings() {
    printf '[ScreenSaver.Pelorin]\r\nEraseFlag=%s\r\nBoundFlag=%s\r\nPaletteMode=%s\r\nPWProtected=%s\r\n' \
        "$1" "$2" "$3" "$4" >"$PELORIN_WINDIR/control.ini"
}

# Builds the probe client (grabs, a window to draw into), once a test.
x11_build_probe() {
    X11_PROBE="$X11_WORK/x11_probe"
    [ -x "$X11_PROBE" ] && return
    "${CXX:-c++}" -O1 -o "$X11_PROBE" "$X11_HERE/x11_probe.cpp" -lX11 -lXext -lXfixes ||
        { echo "FAIL: cannot build the probe client (libx11-dev, libxext-dev, libxfixes-dev)"; exit 1; }
}

# Builds the attacking client (windows raised over the cover, a screen that
# grows, the server's clients).
x11_build_attack() {
    X11_ATTACK="$X11_WORK/x11_attack"
    # Built aside and moved, so that a test never runs half of it.
    "${CXX:-c++}" -std=c++20 -O1 -o "$X11_ATTACK.new" "$X11_HERE/x11_attack.cpp" -lX11 -lXrandr -lXRes -lXcomposite ||
        { echo "FAIL: cannot build the attacking client (libx11-dev, libxrandr-dev, libxres-dev, libxcomposite-dev)"; exit 1; }
    mv -f "$X11_ATTACK.new" "$X11_ATTACK"
}

# The id of the keeper's cover, on the root or in the composite overlay
# (which xwininfo does not list), or nothing.
x11_cover_window() {
    [ -x "$X11_WORK/x11_attack" ] || x11_build_attack >&2
    "$X11_WORK/x11_attack" cover 2>/dev/null
}

# Every window of Pelorin's class (on the root's tree) but the cover, one a
# line: nothing when the cover is the only one.
x11_windows_but_cover() {
    xwininfo -root -tree 2>/dev/null | grep '"Pelorin")' | awk -v c="$(x11_cover_window)" '$1 != c'
}

# True when WINDOW stands at 0, 0 and is no smaller than the root.
x11_covers_root() {
    local w h rw rh
    read -r w h <<<"$(xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')"
    read -r rw rh <<<"$(xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')"
    xwininfo -id "$1" 2>/dev/null | grep -q 'Absolute upper-left X: *0$' &&
        xwininfo -id "$1" | grep -q 'Absolute upper-left Y: *0$' && [ "${w:-0}" -ge "$rw" ] && [ "${h:-0}" -ge "$rh" ]
}

# Starts the saver in the background with extra "VAR=value" settings;
# X11_SAVER is its pid, its standard error goes to $X11_WORK/saver.err.
# Under the keeper, the child traces the windows it shows (x11_trace).
x11_start_saver() {
    rm -f "$X11_WORK/shown"
    env PELORIN_TRACE_WINDOWS="$X11_WORK/shown" "$@" "$X11_SCR" /s >"$X11_WORK/saver.out" \
        2>"$X11_WORK/saver.err" &
    X11_SAVER=$!
    X11_PIDS+=("$X11_SAVER")
}

# The pid of the process that draws the saver: the keeper's child, or the
# saver itself where it runs alone.
x11_drawer() {
    local child
    child=$(pgrep -P "$X11_SAVER" 2>/dev/null | head -1)
    echo "${child:-$X11_SAVER}"
}

# Under the keeper the program has no X windows: the windows that its
# running child shows, bottom to top, as "ROLE WxH+X+Y" (ROLE saver, over
# or popup), from the trace that the child writes. Nothing without one.
x11_trace() {
    local f="$X11_WORK/shown" pid
    [ -f "$f" ] || return 0
    pid=$(awk 'NR == 1 && $1 == "pid" { print $2 }' "$f")
    [ -n "$pid" ] && [ "$pid" = "$(x11_drawer)" ] && kill -0 "$pid" 2>/dev/null || return 0
    awk 'NR > 1 { printf "%s %dx%d+%d+%d\n", $1, $4, $5, $2, $3 }' "$f"
}

# The id of the window that shows the saver over the whole root: the
# program's own where it runs alone; under the keeper the keeper's cover,
# while the child shows its saver. Nothing otherwise.
x11_saver_window() {
    local root own
    root=$(xwininfo -root 2>/dev/null | awk '/-geometry/ { print $2 }')
    own=$(xwininfo -root -children 2>/dev/null |
        awk -v g="$root" '/"pelorin.scr" "Pelorin"/ { for (i = 1; i <= NF; ++i) if ($i == g) { print $1; exit } }')
    if [ -n "$own" ]; then
        echo "$own"
        return
    fi
    x11_trace | grep -q '^saver ' || return 0
    x11_cover_window
}

# The program's top-level windows other than the saver's (the prompt, the
# notice, a menu), bottom to top, one "WxH+X+Y" a line: from the trace
# under the keeper, from the X server where the program runs alone.
x11_other_windows() {
    local saver w
    if [ -f "$X11_WORK/shown" ]; then
        x11_trace | awk '$1 != "saver" { print $2 }'
        return
    fi
    saver=$(x11_saver_window)
    for w in $(xwininfo -root -children 2>/dev/null | awk -v s="$saver" '/"pelorin.scr" "Pelorin"/ && $1 != s { print $1 }'); do
        xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable" &&
            xwininfo -id "$w" | awk '/-geometry/ { print $2 }'
    done
}

# The first of them: the prompt, while it is the only one.
x11_prompt_window() { x11_other_windows | head -1; }
x11_prompt_shown() { [ -n "$(x11_prompt_window)" ]; }
x11_prompt_gone() { [ -z "$(x11_prompt_window)" ]; }

# Waits up to SECONDS (10) for the prompt; false when it does not come.
x11_wait_prompt() { x11_wait_until "${1:-10}" x11_prompt_shown; }

# "W H X Y" of a window's "WxH+X+Y".
x11_geometry_words() { tr 'x+' '  ' <<<"$1"; }

# Waits up to SECONDS (10) until COUNT of them are up; false when they are not.
x11_other_windows_are() { [ "$(x11_other_windows | wc -l)" = "$1" ]; }
x11_wait_other_windows() { x11_wait_until "${2:-10}" x11_other_windows_are "$1"; }

x11_wait_until() { test_wait_until "$@"; }

# True when FILE exists and is not empty.
x11_nonempty() { [ -s "$1" ]; }

# The window that has the input focus, as xdotool prints it (in decimal).
x11_focus() { xdotool getwindowfocus 2>/dev/null; }
# Whether it is WINDOW, given in decimal or hexadecimal.
x11_focus_is() { local f; f=$(x11_focus) && [ -n "$f" ] && [ "$((f))" = "$(($1))" ]; }
x11_focus_is_not() { local f; f=$(x11_focus) && [ -n "$f" ] && [ "$((f))" != "$(($1))" ]; }
# Whether the focus is in a window of the process PID other than WINDOW:
# between two of its windows it may rest on the root or the window
# manager's own for a moment, where keys typed are lost.
x11_focus_moved_within() {
    local f
    f=$(x11_focus) && [ -n "$f" ] && [ "$((f))" != "$(($2))" ] &&
        xprop -id "$f" _NET_WM_PID 2>/dev/null | grep -q "= $1\$"
}

# True once openbox has started: its support window comes early in its
# start, the theme it names near the end; on a loaded machine a dialog
# mapped in between waited long for openbox to map it.
x11_window_manager_up() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
        xprop -root _OB_THEME 2>/dev/null | grep -q '= "'
}

# Starts openbox and waits until it manages the screen.
x11_start_window_manager() {
    command -v openbox >/dev/null || { echo "FAIL: openbox is missing (scripts/setup --test)"; exit 1; }
    openbox >"$X11_WORK/openbox.log" 2>&1 &
    X11_PIDS+=($!)
    x11_wait_until 10 x11_window_manager_up || { echo "FAIL: openbox did not start"; cat "$X11_WORK/openbox.log"; exit 1; }
}

# The first viewable window named for the program (the configuration
# dialog's caption), or nothing.
x11_dialog_window() {
    local w
    for w in $(xdotool search --name "Pelorin" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && { echo "$w"; return; }
    done
}
x11_dialog_shown() { [ -n "$(x11_dialog_window)" ]; }

# Starts /c in the background and waits (up to 20 s, for a loaded machine)
# until its dialog shows: X11_SAVER is
# its pid, X11_DIALOG its window; its output goes to $X11_WORK/NAME.out and
# NAME.err (NAME "saver" unless given).
x11_start_dialog() {
    local name=${1:-saver}
    "$X11_SCR" /c >"$X11_WORK/$name.out" 2>"$X11_WORK/$name.err" &
    X11_SAVER=$!
    X11_PIDS+=("$X11_SAVER")
    x11_wait_until 20 x11_dialog_shown || { echo "FAIL: no dialog window"; cat "$X11_WORK/$name.err"; exit 1; }
    X11_DIALOG=$(x11_dialog_window)
}

# True when the focus is in a window of the dialog's name: a window
# manager may give it to another of them than the first found.
x11_dialog_focused() { xdotool search --name "Pelorin" 2>/dev/null | grep -qx "$(x11_focus)"; }

# Waits until the dialog has the focus; X11_FOCUSED is the window that has
# it. An openbox still starting on a loaded machine may not focus a new
# window; a user would then click it, and activating it is that click.
x11_focus_dialog() {
    if ! x11_wait_until 5 x11_dialog_focused; then
        xdotool windowactivate --sync "$X11_DIALOG" 2>/dev/null
        x11_wait_until 10 x11_dialog_focused || { echo "FAIL: the dialog has no focus: $(x11_focus)"; exit 1; }
    fi
    X11_FOCUSED=$(x11_focus)
}

# Shoots WINDOW into FILE until two shots in a row are the same, up to 5 s:
# what it shows once it has drawn. False when it never settles.
x11_shot_settled() {
    local i
    import -window "$1" "$2"
    for i in $(seq 25); do
        import -window "$1" "$2.next.png"
        if [ "$(x11_diff_pixels "$2" "$2.next.png")" = 0 ]; then
            rm -f "$2.next.png"
            return 0
        fi
        mv -f "$2.next.png" "$2"
    done
    return 1
}

# Stores the password "abc" (its encoded form under the Shift_JIS section
# and key names) in control.ini.
x11_store_password_abc() {
    printf '\r\n[\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\r\n\x83p\x83X\x83\x8f\x81[\x83h=\xd7\x42\xd7\r\n' \
        >>"$PELORIN_WINDIR/control.ini"
}

# Waits up to SECONDS (10) until the screen has changed COUNT times (4),
# each change a frame drawn. It is the sign that the keeper and the program
# have taken what the server had for them before the call: the keeper reads
# the events waiting for it before it puts its next frame but one, and the
# program takes input before its timers, so the third frame is drawn after
# the input was taken (and one more to spare, for a frame that the screen
# shows in two pieces). A check that something did not happen waits for it
# first.
x11_wait_frames() {
    x11_build_probe >&2
    "$X11_PROBE" changes "${1:-4}" "${2:-10}" >/dev/null
}

# Waits until the saver's window is mapped and has drawn two frames.
x11_wait_saver_shown() {
    local i w
    for i in $(seq 100); do
        w=$(x11_saver_window)
        if [ -n "$w" ] && xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable" &&
            x11_wait_frames 2 5; then
            return 0
        fi
        kill -0 "$X11_SAVER" 2>/dev/null || break
        sleep 0.1
    done
    echo "saver standard error:"
    cat "$X11_WORK/saver.err"
    return 1
}

# Waits up to SECONDS for PID (a child of this shell) to end; X11_STATUS
# becomes its exit status, or "running".
x11_wait_exit() {
    test_wait_exit "$1" "$2"
    X11_STATUS=$TEST_STATUS
}

# Maps a window of the probe's (ARGS as x11_probe takes them: window W H,
# coloured-window RGB W H, checks W H) and waits until it is up: X11_WINDOW
# is its id, X11_WINDOW_PID the probe that holds it.
x11_probe_window() {
    x11_build_probe
    X11_WINDOWS_MADE=$((${X11_WINDOWS_MADE:-0} + 1))
    local out="$X11_WORK/window.$X11_WINDOWS_MADE"
    "$X11_PROBE" "$@" >"$out" &
    X11_WINDOW_PID=$!
    X11_PIDS+=("$X11_WINDOW_PID")
    x11_wait_until 5 x11_nonempty "$out" || { echo "FAIL: the probe made no window"; exit 1; }
    X11_WINDOW=$(head -1 "$out")
}

# Passes when two shots, frames apart, are black but for the ball (a lit
# area of at most its 192-pixel block) and the ball moved between them.
x11_check_ball_moves() {
    local what=$1 bw bh bx by cw ch cx cy
    x11_shot "$X11_WORK/a.png"
    x11_wait_frames || x11_fail "$what: no frames drawn"
    x11_shot "$X11_WORK/b.png"
    read -r bw bh bx by <<<"$(x11_nonblack_box "$X11_WORK/a.png")"
    read -r cw ch cx cy <<<"$(x11_nonblack_box "$X11_WORK/b.png")"
    if [ -n "$bw" ] && [ "$bw" -gt 8 ] && [ "$bw" -le 192 ] && [ "$bh" -gt 8 ] && [ "$bh" -le 192 ] &&
        [ "$bx$by" != "$cx$cy" ]; then
        x11_pass "$what: black but for the ball, which moves ($bx$by, then $cx$cy)"
    else
        x11_fail "$what: lit area '${bw}x${bh}$bx$by', then '${cw}x${ch}$cx$cy'"
    fi
}

# Maps a desktop window of W x H at 0, 0 that takes the focus and logs
# every key and button it gets (x11_probe log-input); X11_DESK is its id.
x11_start_desk() {
    x11_build_probe
    "$X11_PROBE" log-input "$1" "$2" >"$X11_WORK/desk.log" &
    X11_PIDS+=($!)
    x11_wait_until 5 x11_nonempty "$X11_WORK/desk.log" || { echo "FAIL: the probe made no window"; exit 1; }
    X11_DESK=$(head -1 "$X11_WORK/desk.log")
}

# The keys and clicks that the desktop window got from the user.
x11_desk_events() { grep -c real "$X11_WORK/desk.log"; }
x11_desk_forged() { [ "$(grep -c forged "$X11_WORK/desk.log")" -ge "$1" ]; }

# Waits until the desktop window has read all the server gave it so far: a
# key forged to it after, which it logs, comes to it behind them.
x11_desk_synced() {
    local forged
    forged=$(grep -c forged "$X11_WORK/desk.log")
    "$X11_PROBE" send-keys "$X11_DESK" z
    # z and Return, each pressed and released.
    x11_wait_until 5 x11_desk_forged $((forged + 4)) || x11_fail "the desktop window logs nothing forged"
}

# Unlocks with the password abc: a key (KEY, x unless given) for the
# prompt, the password typed, Return; passes when the saver then ends with 0.
x11_unlock_abc() {
    xdotool key "${1:-x}"
    x11_wait_prompt || x11_fail "no prompt after a key"
    xdotool type --delay 50 abc
    xdotool key Return
    x11_wait_exit "$X11_SAVER" 5
    [ "$X11_STATUS" = 0 ] && x11_pass "the right password ends it with 0" || x11_fail "after the password: $X11_STATUS"
}

# True once PID has ended: gone, or a zombie its parent has not reaped yet.
x11_gone() { ! kill -0 "$1" 2>/dev/null || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]; }

x11_shot() { import -window root "$1"; }

# "W H X Y" of the area that is not black in an image.
x11_nonblack_box() { test_nonblack_box "$1"; }

x11_diff_pixels() { test_diff_pixels "$1" "$2"; }

# xss-lock's sleep path: FIFO-released appears once every writer of FIFO
# (the saver's XSS_SLEEP_LOCK_FD) has closed it. The read end is opened
# here, before the reader runs: a reader that came to open it only after the
# saver closed its end would wait for a writer for ever (seen under load).
# Fd 8 stays a writer until the saver has its own: close it after the start.
x11_sleep_lock() {
    local fifo=$1
    mkfifo "$fifo"
    exec 8<>"$fifo"
    exec 7<"$fifo"
    (
        exec 8>&-
        cat <&7 >/dev/null
        touch "$fifo-released"
    ) &
    X11_PIDS+=($!)
    exec 7<&-
}

x11_finish() {
    if [ "$X11_FAILED" = 0 ]; then
        echo "PASS"
        exit 0
    fi
    echo "saver standard error:"
    cat "$X11_WORK/saver.err" 2>/dev/null
    exit 1
}
