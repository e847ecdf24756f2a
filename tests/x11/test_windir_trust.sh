# Settings that another local user can change are refused. A Windows
# directory that others can write (or a folder above it, or one that is
# another user's), or a control.ini that is not the user's: a protected /s
# says why and ends with 1 before it shows anything, so the other user cannot
# remove control.ini under it and unlock with the next key; /c ends with 2.
# And XSCREENSAVER_WINDOW naming the root is no daemon's window: a protected
# /s takes the screen as without it. As root the other user is uid 65534; as
# an ordinary user only the others-can-write cases run.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
other_uid=""
[ "$(id -u)" = 0 ] && other_uid=65534
# The other user must be able to reach the folders under test.
chmod 711 "$X11_WORK"
export XDG_RUNTIME_DIR="$X11_WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

as_other() { setpriv --reuid="$other_uid" --regid="$other_uid" --clear-groups "$@"; }

# Runs a protected /s with PELORIN_WINDIR=DIR: it must end with 1 at once,
# saying WHY. Where it runs instead (the fault), the other user removes
# control.ini (or moves the folder away) and a key ends the "lock".
expect_refused_saver() {
    local what=$1 dir=$2 why=$3
    PELORIN_WINDIR=$dir x11_start_saver
    x11_wait_exit "$X11_SAVER" 5
    if [ "$X11_STATUS" = running ]; then
        if [ -n "$other_uid" ]; then
            # Removed, emptied, or the whole folder moved away: no protection.
            as_other sh -c "rm '$dir/control.ini' || true >'$dir/control.ini' || mv '$dir' '$dir.gone'" 2>/dev/null
            xdotool key a
            x11_wait_exit "$X11_SAVER" 3
        fi
        x11_fail "$what: the protected saver ran (then: status $X11_STATUS after the other user's attack)"
        kill -TERM "$X11_SAVER" 2>/dev/null
        x11_wait_exit "$X11_SAVER" 5
        return
    fi
    [ "$X11_STATUS" = 1 ] && x11_pass "$what: /s ends with 1" || x11_fail "$what: /s ended with $X11_STATUS"
    grep -q "$why" "$X11_WORK/saver.err" && x11_pass "$what: says: $(head -1 "$X11_WORK/saver.err")" ||
        x11_fail "$what: standard error does not say '$why': $(cat "$X11_WORK/saver.err")"
}

expect_refused_dialog() {
    local what=$1 dir=$2
    PELORIN_WINDIR=$dir timeout 10 "$X11_SCR" /c 2>"$X11_WORK/dialog.err"
    local status=$?
    [ "$status" = 2 ] && grep -q "settings cannot be trusted" "$X11_WORK/dialog.err" &&
        x11_pass "$what: /c refuses with 2" || x11_fail "$what: /c ended with $status: $(cat "$X11_WORK/dialog.err")"
}

# Writes a protected control.ini into DIR.
protected_in() {
    mkdir -p "$1"
    PELORIN_WINDIR=$1 x11_settings 0 1002 0 1
    chmod 600 "$1/control.ini"
}

open="$X11_WORK/open"
protected_in "$open"
chmod 733 "$open"
expect_refused_saver "a folder others can write" "$open" "another user can write it"
expect_refused_dialog "a folder others can write" "$open"

above="$X11_WORK/above"
protected_in "$above/windows"
chmod 700 "$above/windows"
chmod 777 "$above"
expect_refused_saver "a folder above it that others can write" "$above/windows" "a folder above it"

if [ -n "$other_uid" ]; then
    theirs="$X11_WORK/theirs"
    protected_in "$theirs"
    chown -R "$other_uid:$other_uid" "$theirs"
    chmod 755 "$theirs"
    chmod 644 "$theirs/control.ini"
    expect_refused_saver "another user's folder" "$theirs" "belongs to another user"
    expect_refused_dialog "another user's folder" "$theirs"

    file="$X11_WORK/file"
    protected_in "$file"
    chmod 711 "$file"
    chown "$other_uid:$other_uid" "$file/control.ini"
    expect_refused_saver "another user's control.ini" "$file" "control.ini: it belongs to another user"
else
    echo "not root: the cases of another user's folder and control.ini are left out"
fi

# The user's own folder: the saver runs.
own="$X11_WORK/own"
protected_in "$own"
chmod 700 "$own"
PELORIN_WINDIR=$own x11_start_saver
if PELORIN_WINDIR=$own x11_wait_saver_shown; then x11_pass "the user's own folder: the saver runs"; else x11_fail "own folder: no saver"; fi
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5

# XSCREENSAVER_WINDOW naming the root: the saver holds the screen itself.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
PELORIN_WINDIR=$own x11_start_saver XSCREENSAVER_WINDOW="$root"
x11_wait_saver_shown || x11_fail "XSCREENSAVER_WINDOW=root: no saver window of its own"
if "$X11_PROBE" try-grab >/dev/null; then
    x11_fail "XSCREENSAVER_WINDOW=root: another client grabs the keyboard: nothing is held"
else
    x11_pass "XSCREENSAVER_WINDOW=root: the saver holds the input"
fi
grep -q "is the root window" "$X11_WORK/saver.err" && x11_pass "XSCREENSAVER_WINDOW=root: said so" ||
    x11_fail "XSCREENSAVER_WINDOW=root: not said: $(cat "$X11_WORK/saver.err")"
xdotool key a
x11_wait_other_windows 1 && x11_pass "XSCREENSAVER_WINDOW=root: a key asks for the password" ||
    x11_fail "XSCREENSAVER_WINDOW=root: no prompt"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5
x11_finish
