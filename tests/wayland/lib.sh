# Shared steps of the Wayland end-to-end tests. Each test sources this file
# and runs pelorin.scr (the path given as $1) on a sway of its own, run
# headless. sway refuses to run as root: there sway, the saver and every tool
# run as another user (uid 65534, or PELORIN_TEST_UID), with a runtime
# directory and a Windows directory of that user's own.

WL_SCR=${1:?usage: bash test_NAME.sh /path/to/pelorin.scr}
source "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"
WL_PIDS=()
WL_FAILED=0
# ctest reports this status as a skip, not a pass.
WL_SKIP=77

wl_log() { echo "[$(date +%T.%N | cut -c1-12)] $*"; }
wl_fail() {
    echo "FAIL: $*"
    WL_FAILED=1
}
wl_pass() { echo "ok: $*"; }
wl_skip() {
    echo "SKIP: $*"
    exit $WL_SKIP
}

# Every process below PID, deepest first.
wl_descendants() {
    local c
    for c in $(pgrep -P "$1" 2>/dev/null); do
        wl_descendants "$c"
        echo "$c"
    done
}

wl_cleanup() {
    local i p d
    # Clients first, sway (the first started) last; with each, whatever it
    # started, so that no saver outlives its test. A program whose keeper
    # was killed has no parent left to find it by. WL_KEEP=1 keeps the work
    # folder (logs, shots) for a look after a failure.
    [ -n "${WL_UID:-}" ] && [ -n "${XDG_RUNTIME_DIR:-}" ] && kill $(wl_saver_processes) 2>/dev/null
    for ((i = ${#WL_PIDS[@]} - 1; i >= 0; --i)); do
        p=${WL_PIDS[i]}
        for d in $(wl_descendants "$p") "$p"; do kill "$d" 2>/dev/null; done
        wait "$p" 2>/dev/null
    done
    [ -n "${WL_KEEP:-}" ] || { [ -n "${WL_WORK:-}" ] && rm -rf "$WL_WORK"; }
}

# Skips the test when sway, grim, wtype or the test clients are missing.
wl_require_tools() {
    local t
    for t in sway swaymsg grim wtype; do
        command -v "$t" >/dev/null || wl_skip "$t is not installed (apt-get install sway grim wtype)"
    done
    [ -x "${WL_KEY_LOGGER:-}" ] && [ -x "${WL_SEAT_DEVICES:-}" ] && [ -x "${WL_GLOBALS:-}" ] &&
        [ -x "${WL_OTHER_LOCKER:-}" ] ||
        wl_skip "the test clients were not built (libwayland-dev, libxkbcommon-dev, wayland-protocols)"
    if [ "$(id -u)" = 0 ]; then
        command -v setpriv >/dev/null || wl_skip "setpriv is not installed (util-linux)"
    fi
    for t in convert compare; do
        command -v "$t" >/dev/null || { echo "FAIL: $t is missing (imagemagick)"; exit 1; }
    done
}

# The user that runs sway and the clients: this one, or another where this
# one is root.
wl_pick_user() {
    WL_UID=$(id -u)
    WL_GID=$(id -g)
    if [ "$WL_UID" = 0 ]; then
        WL_UID=${PELORIN_TEST_UID:-65534}
        WL_GID=$(getent passwd "$WL_UID" | cut -d: -f4)
        WL_GID=${WL_GID:-$WL_UID}
    fi
}

# Runs COMMAND [ARG...] as that user, in the session's environment.
wl_as_user() {
    if [ "$(id -u)" = "$WL_UID" ]; then
        "$@"
    else
        setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups "$@"
    fi
}

# Starts COMMAND [ARG...] as that user in the background, as a process of
# its own (no shell between): WL_SPAWNED is its pid, the one to wait for and
# to signal. Recorded for the cleanup.
wl_spawn() {
    if [ "$(id -u)" = "$WL_UID" ]; then
        "$@" &
    else
        setpriv --reuid="$WL_UID" --regid="$WL_GID" --clear-groups "$@" &
    fi
    WL_SPAWNED=$!
    WL_PIDS+=("$WL_SPAWNED")
}

# A folder of the user's own, 0700.
wl_user_dir() {
    mkdir -p "$1"
    chmod 700 "$1"
    chown "$WL_UID:$WL_GID" "$1"
}

# Writes sway's configuration for outputs given as WxH or WxH@SCALE, side
# by side from the left: no bar, no Xwayland, no borders, so that a single
# window fills its output.
wl_write_config() {
    local x=0 spec size scale w h
    {
        echo "xwayland disable"
        echo "default_border none"
        echo "default_floating_border none"
        echo "focus_follows_mouse no"
        WL_OUTPUTS=()
        local n=1
        for spec in "$@"; do
            size=${spec%@*}
            scale=1
            [[ "$spec" == *@* ]] && scale=${spec#*@}
            w=${size%x*}
            h=${size#*x}
            echo "output HEADLESS-$n resolution ${w}x${h} position $x 0 scale $scale"
            WL_OUTPUTS+=("HEADLESS-$n")
            x=$((x + w / scale))
            n=$((n + 1))
        done
    } >"$WL_WORK/sway.config"
    chmod 644 "$WL_WORK/sway.config"
}

# The number of outputs sway has turned on.
wl_active_outputs() {
    wl_as_user swaymsg -t get_outputs -r 2>/dev/null | grep -c '"active": true'
}

# True when the compositor offers the global INTERFACE.
wl_offers() { wl_as_user "$WL_GLOBALS" | grep -q "^$1 "; }

# The seat's capabilities: 3 with a keyboard and a pointer.
wl_seat_capabilities() {
    wl_as_user swaymsg -t get_seats -r 2>/dev/null | awk -F': ' '/"capabilities"/ { sub(",", "", $2); print $2; exit }'
}

# True when the session's sockets are up.
wl_sockets_up() {
    local s
    s=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)
    [ -n "$s" ] || return 1
    export WAYLAND_DISPLAY=$s
    s=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)
    [ -n "$s" ] || return 1
    export SWAYSOCK=$s
}

# Starts sway with the outputs given (see wl_write_config) and a keyboard
# and a pointer on its seat; exports WAYLAND_DISPLAY and SWAYSOCK.
wl_start_sway() {
    wl_write_config "$@"
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$# \
        wl_spawn sway -c "$WL_WORK/sway.config" >"$WL_WORK/sway.log" 2>&1
    WL_SWAY=$WL_SPAWNED
    if ! wl_wait_until 10 wl_sockets_up || ! wl_wait_until 10 wl_outputs_are $#; then
        echo "FAIL: sway did not start with $# outputs"
        cat "$WL_WORK/sway.log"
        exit 1
    fi
    wl_spawn "$WL_SEAT_DEVICES" >"$WL_WORK/devices.out" 2>"$WL_WORK/devices.err"
    if ! wl_wait_until 10 wl_seat_is 3; then
        echo "FAIL: the seat has no keyboard and pointer (capabilities $(wl_seat_capabilities))"
        cat "$WL_WORK/devices.err"
        exit 1
    fi
    wl_log "sway on $WAYLAND_DISPLAY with ${WL_OUTPUTS[*]} ($*)"
}
wl_outputs_are() { [ "$(wl_active_outputs)" = "$1" ]; }
wl_seat_is() { [ "$(wl_seat_capabilities)" = "$1" ]; }

# Where the build lies in a folder that the user cannot reach (a clone in
# /root), a copy of what the tests run, in the same layout: the program
# finds its keeper and data from where it lies.
wl_stage_build() {
    local root stage
    wl_as_user test -x "$WL_SCR" -a -x "$WL_KEY_LOGGER" -a -x "$WL_SEAT_DEVICES" -a -x "$WL_GLOBALS" \
        -a -x "$WL_OTHER_LOCKER" && return 0
    root=$(cd "$(dirname "$WL_SCR")/.." && pwd)
    stage="$WL_WORK/stage"
    mkdir -p "$stage/tests"
    chmod 755 "$stage" "$stage/tests"
    local d
    for d in bin libexec share; do
        [ -d "$root/$d" ] || continue
        # Links followed: share/pelorin links to the source tree's data.
        cp -alL "$root/$d" "$stage/" 2>/dev/null || cp -aL "$root/$d" "$stage/"
    done
    cp "$WL_KEY_LOGGER" "$WL_SEAT_DEVICES" "$WL_GLOBALS" "$WL_OTHER_LOCKER" "$stage/tests/"
    WL_SCR="$stage/${WL_SCR#"$root"/}"
    WL_KEY_LOGGER="$stage/tests/$(basename "$WL_KEY_LOGGER")"
    WL_SEAT_DEVICES="$stage/tests/$(basename "$WL_SEAT_DEVICES")"
    WL_GLOBALS="$stage/tests/$(basename "$WL_GLOBALS")"
    WL_OTHER_LOCKER="$stage/tests/$(basename "$WL_OTHER_LOCKER")"
    wl_as_user test -x "$WL_SCR" || { echo "FAIL: uid $WL_UID cannot run $WL_SCR"; exit 1; }
    wl_log "the build copied to $stage: uid $WL_UID cannot reach $root"
}

# Sets up the work directory, the user's folders and sway, with the outputs
# given (default one of 640x480).
wl_setup() {
    wl_require_tools
    wl_pick_user
    WL_WORK=$(mktemp -d)
    trap wl_cleanup EXIT
    # The user must reach its folders inside.
    chmod 711 "$WL_WORK"
    WL_HOME="$WL_WORK/home"
    wl_user_dir "$WL_HOME"
    export HOME="$WL_HOME"
    export XDG_RUNTIME_DIR="$WL_HOME/run"
    wl_user_dir "$XDG_RUNTIME_DIR"
    export PELORIN_WINDIR="$WL_HOME/windows"
    wl_user_dir "$PELORIN_WINDIR"
    WL_SHOTS="$WL_HOME/shots"
    wl_user_dir "$WL_SHOTS"
    wl_stage_build
    # The saver picks Wayland from WAYLAND_DISPLAY alone.
    unset DISPLAY PELORIN_VIDEO WAYLAND_SOCKET WAYLAND_DISPLAY SWAYSOCK
    [ $# -gt 0 ] || set -- 640x480
    wl_start_sway "$@"
}

# Writes control.ini: EraseFlag BoundFlag PaletteMode PWProtected.
wl_settings() {
    printf '[ScreenSaver.Pelorin]\r\nEraseFlag=%s\r\nBoundFlag=%s\r\nPaletteMode=%s\r\nPWProtected=%s\r\n' \
        "$1" "$2" "$3" "$4" >"$PELORIN_WINDIR/control.ini"
    chown "$WL_UID:$WL_GID" "$PELORIN_WINDIR/control.ini"
    chmod 600 "$PELORIN_WINDIR/control.ini"
}

# Stores the password "abc" (its encoded form under the Shift_JIS section
# and key names) in control.ini.
wl_store_password_abc() {
    printf '\r\n[\x83X\x83N\x83\x8a\x81[\x83\x93 \x83Z\x81[\x83o\x81[]\r\n\x83p\x83X\x83\x8f\x81[\x83h=\xd7\x42\xd7\r\n' \
        >>"$PELORIN_WINDIR/control.ini"
}

wl_wait_until() { test_wait_until "$@"; }

# Waits up to SECONDS for PID (a child of this shell) to end; WL_STATUS
# becomes its exit status, or "running".
wl_wait_exit() {
    test_wait_exit "$1" "$2"
    WL_STATUS=$TEST_STATUS
}

# A protected saver (the password abc) started over the key logger's
# window with the pointer on it; waits until PROGRAMS programs show their
# savers and the window has lost the keyboard.
wl_lock_over_logger() {
    wl_start_key_logger 3366cc
    wl_settings 0 1002 0 1
    wl_store_password_abc
    wl_cursor set 100 100
    wl_start_saver
    wl_wait_programs "$1" 20 || { wl_fail "the saver did not show on $1 outputs"; wl_finish; }
    wl_wait_until 5 eval '[ "$(wl_keyboard_focus)" = leave ]' || wl_fail "the desktop window keeps the keyboard"
}

# Starts the key logger, a window of COLOUR (RRGGBB) that logs what it gets
# to $WL_KEYS, and waits until it is up and has the keyboard.
wl_start_key_logger() {
    WL_KEYS="$WL_HOME/keys.log"
    wl_start_logger "${1:-3366cc}" "$WL_KEYS" || exit 1
    if ! wl_wait_until 10 grep -q '^enter$' "$WL_KEYS"; then
        echo "FAIL: the key logger did not get the keyboard"
        cat "$WL_KEYS"
        exit 1
    fi
}

# Starts a key logger of COLOUR logging to LOG and waits until its window is
# up, with the keyboard or not; false when it does not come up. With
# --overlay its window is an overlay layer surface that asks for the
# keyboard, as an attacker's would.
wl_start_logger() {
    : >"$2"
    chown "$WL_UID:$WL_GID" "$2"
    wl_spawn "$WL_KEY_LOGGER" ${3:+"$3"} "$2" "$1" 2>>"$WL_WORK/key_logger.err"
    wl_wait_until 10 grep -q '^mapped ' "$2" && return 0
    echo "FAIL: the key logger did not come up"
    cat "$2" "$WL_WORK/key_logger.err"
    return 1
}

# True when the key logger's log has a line matching the extended regular
# expression PATTERN.
wl_keys_logged() { grep -Eq "$1" "$WL_KEYS"; }

# The key logger's last keyboard event: enter or leave.
wl_keyboard_focus() { grep -E '^(enter|leave)$' "$WL_KEYS" | tail -1; }

# The keys that the key logger got, as "down a" and "up a", one a line.
wl_keys_got() { sed -n 's/^key //p' "$WL_KEYS"; }

# Types with wtype (its arguments: text, -k KEY, -M/-m MODIFIER, ...).
wl_type() { wl_as_user wtype "$@"; }

# Drives the seat's cursor: "move DX DY", "set X Y", "press button1", ...
wl_cursor() { wl_as_user swaymsg seat - cursor "$@" >/dev/null; }

# Starts the saver in the background with extra "VAR=value" settings;
# WL_SAVER is its pid, its standard error goes to $WL_WORK/saver.err. The
# program of output N (0 first) traces the windows it shows (wl_trace).
wl_start_saver() {
    rm -f "$WL_HOME"/shown*
    wl_spawn env PELORIN_TRACE_WINDOWS="$WL_HOME/shown" "$@" "$WL_SCR" /s >"$WL_WORK/saver.out" \
        2>"$WL_WORK/saver.err"
    WL_SAVER=$WL_SPAWNED
}

# The keeper's children, the programs, one pid a line.
wl_programs() { pgrep -P "$WL_SAVER" 2>/dev/null; }

# The windows that the running program of output N (0 first) shows, bottom
# to top, as "ROLE WxH+X+Y" (ROLE saver, over or popup), from its trace.
wl_trace() {
    local f="$WL_HOME/shown" pid
    [ "$1" -gt 0 ] && f="$f.$1"
    [ -f "$f" ] || return 0
    pid=$(awk 'NR == 1 && $1 == "pid" { print $2 }' "$f")
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    awk 'NR > 1 { printf "%s %dx%d+%d+%d\n", $1, $4, $5, $2, $3 }' "$f"
}

# The number of windows over the saver (the prompt, a notice) on output N.
wl_windows_over() { wl_trace "$1" | grep -vc '^saver '; }
wl_windows_over_are() { [ "$(wl_windows_over "$1")" = "$2" ]; }
wl_prompt_up() { [ "$(wl_windows_over "$1")" -ge 1 ]; }

# Ends a protected saver with the password abc, typed into the prompt of
# output N, after closing whatever earlier keys left up there (a prompt, a
# notice). WL_STATUS becomes its status.
wl_unlock_abc() {
    local i
    for i in 1 2 3; do
        wl_wait_until 2 wl_windows_over_are "$1" 0 && break
        wl_type -k Return
    done
    wl_type -k space
    wl_wait_until 5 wl_prompt_up "$1" || wl_fail "no prompt on output $1: $(wl_trace "$1" | xargs)"
    wl_type abc
    wl_type -k Return
    wl_wait_exit "$WL_SAVER" 5
}

# What a key logger's LOG shows after its line FROM that no client may get
# while another holds the input: anything but losing the keyboard and the
# pointer. With TO, the log's length taken once the saver ended, it stops
# there and passes over what the unlock hands back (the keyboard and the
# pointer entering, the release of the key that unlocked): a key pressed
# while locked still shows.
wl_keys_while_locked() {
    awk -v from="$2" -v to="${3:-}" '
        NR <= from || $0 == "leave" || $0 == "pointer leave" { next }
        to != "" && NR > to + 0 { exit }
        to != "" && ($0 == "enter" || $0 ~ /^pointer enter / || $0 ~ /^key up /) { next }
        { print }' "$1"
}

# The number of lines in a log.
wl_lines() { wc -l <"$1"; }
# True when COUNT programs run, each with its saver shown.
wl_programs_shown() {
    local count=$1 n=0 m
    [ "$(wl_programs | wc -l)" = "$count" ] || return 1
    for m in $(seq 0 $((count - 1))); do wl_trace "$m" | grep -q '^saver ' && n=$((n + 1)); done
    [ "$n" = "$count" ]
}

wl_programs_shown_or_saver_gone() { wl_programs_shown "$1" || ! kill -0 "$WL_SAVER" 2>/dev/null; }

# Waits up to SECONDS until COUNT programs show their savers; false, with
# the saver's standard error, when they do not.
wl_wait_programs() {
    wl_wait_until "$2" wl_programs_shown_or_saver_gone "$1" && wl_programs_shown "$1" && return 0
    kill -0 "$WL_SAVER" 2>/dev/null || echo "the saver ended"
    echo "$(wl_programs | wc -l) programs; saver standard error:"
    cat "$WL_WORK/saver.err"
    return 1
}

# The saver's processes of this test's session (keeper, programs) that run
# now, one pid a line, whoever their parent: found by the runtime folder in
# their environment, which no other test shares.
wl_saver_processes() {
    local p
    for p in $(pgrep -u "$WL_UID" pelorin); do
        { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$p"
    done
}

# Takes a shot of OUTPUT (HEADLESS-1, ...) into FILE; false when grim fails.
wl_shot() {
    local output=$1 file=$2 tmp
    tmp="$WL_SHOTS/$(basename "$file")"
    wl_as_user grim -o "$output" "$tmp" 2>"$WL_WORK/grim.err" || return 1
    mv -f "$tmp" "$file"
}

# The colour of pixel X, Y in an image, as RRGGBB (lower case).
wl_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6 | tr 'A-F' 'a-f'
}

# "W H" of an image.
wl_image_size() { convert "$1" -format '%w %h' info: 2>/dev/null; }

# The percentage (0 to 100) of an image's pixels that are COLOUR (RRGGBB).
wl_colour_percent() {
    convert "$1" -fill black +opaque "#$2" -fill white -opaque "#$2" -colorspace gray \
        -format '%[fx:int(100*mean+0.5)]' info: 2>/dev/null
}

# "W H X Y" of the area that is not black in an image.
wl_nonblack_box() { test_nonblack_box "$1"; }

wl_diff_pixels() { test_diff_pixels "$1" "$2"; }

wl_finish() {
    if [ "$WL_FAILED" = 0 ]; then
        echo "PASS"
        exit 0
    fi
    echo "saver standard error:"
    cat "$WL_WORK/saver.err" 2>/dev/null
    echo "sway's log (last lines):"
    tail -20 "$WL_WORK/sway.log" 2>/dev/null
    exit 1
}
