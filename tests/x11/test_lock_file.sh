# Another local user cannot switch the lock off by squatting the instance
# lock. Without XDG_RUNTIME_DIR the locks live in a directory of the user's
# own under $TMPDIR (here a /tmp of the test's own); a lock file or directory
# that another user owns, or that others can write, is not trusted: the
# protected saver says why and runs. The previous-instance rule still holds.
# As root the squatter is uid 65534; as an ordinary user, whose files cannot
# belong to anyone else, only the others-can-write cases run.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 0 1002 0 1
command -v flock >/dev/null || { echo "SKIP: flock is not installed (util-linux)"; exit $X11_SKIP; }

unset XDG_RUNTIME_DIR
export TMPDIR="$X11_WORK/tmp"
mkdir -m 1777 "$TMPDIR"
uid=$(id -u)
other_uid=""
[ "$uid" = 0 ] && other_uid=65534
lockdir="$TMPDIR/pelorin-$uid"
# Where the lock of this display used to be, open to anyone in /tmp.
old_lock="/tmp/pelorin-$uid-$(printf '%s' "$DISPLAY" | tr -c 'A-Za-z0-9.-' '_').lock"
trap 'rm -f "$old_lock"; x11_cleanup' EXIT

# Makes PATH a squatted file or directory: another user's when one can be
# had, else the user's own but writable by others.
squat() {
    local kind=$1 path=$2
    if [ "$kind" = dir ]; then mkdir -p "$path"; else : >"$path"; fi
    if [ -n "$other_uid" ]; then
        chown "$other_uid:$other_uid" "$path"
        chmod 0755 "$path"
        [ "$kind" = file ] && chmod 0644 "$path"
    else
        chmod 0777 "$path"
        [ "$kind" = file ] && chmod 0666 "$path"
    fi
}

# Holds an exclusive lock on FILE, as an instance that never ends would;
# back once it has it.
holds=0
hold() {
    holds=$((holds + 1))
    local held="$X11_WORK/held.$holds"
    (exec 9<>"$1" && flock -x -n 9 && : >"$held" && exec sleep 60) &
    X11_PIDS+=($!)
    x11_wait_until 5 test -e "$held" || x11_fail "could not hold $1"
}

# A protected saver must show, say WHY on standard error, and end with 0 on SIGTERM.
expect_runs() {
    local what=$1 why=$2
    x11_start_saver
    if x11_wait_saver_shown; then
        x11_pass "$what: the saver runs"
    else
        x11_fail "$what: no saver window"
    fi
    if [ -n "$why" ]; then
        grep -q "$why" "$X11_WORK/saver.err" && x11_pass "$what: says why: $(grep "$why" "$X11_WORK/saver.err" | head -1)" ||
            x11_fail "$what: standard error does not say '$why': $(cat "$X11_WORK/saver.err")"
    fi
    kill -TERM "$X11_SAVER"
    x11_wait_exit "$X11_SAVER" 5
}

# The old place in /tmp, squatted and held: it means nothing any more.
squat file "$old_lock"
hold "$old_lock"
expect_runs "a held lock file in /tmp" ""

# The rule itself: the directory is made private, a second /s ends at once.
rm -rf "$lockdir"
x11_start_saver
x11_wait_saver_shown || x11_fail "no saver window"
mode=$(stat -c '%a %u' "$lockdir" 2>/dev/null)
[ "$mode" = "700 $uid" ] && x11_pass "the lock directory is the user's, mode 700" ||
    x11_fail "the lock directory is '$mode'"
lockfile=$(ls "$lockdir"/*.lock 2>/dev/null | head -1)
[ -n "$lockfile" ] && [ "$(stat -c '%a %u' "$lockfile")" = "600 $uid" ] &&
    x11_pass "the lock file is the user's, mode 600" || x11_fail "lock file '$lockfile'"
timeout 10 "$X11_SCR" /s 2>/dev/null
second=$?
[ "$second" = 0 ] && kill -0 "$X11_SAVER" 2>/dev/null && x11_pass "a second /s ends at once with 0" ||
    x11_fail "a second /s: status $second"
kill -TERM "$X11_SAVER"
x11_wait_exit "$X11_SAVER" 5

# A squatted lock file in the user's directory, held.
if [ -n "$lockfile" ]; then
    rm -f "$lockfile"
    squat file "$lockfile"
    hold "$lockfile"
    expect_runs "a squatted lock file" "lock"
fi

# A squatted directory with a held lock file in it.
rm -rf "$lockdir"
squat dir "$lockdir"
[ -n "$lockfile" ] && : >"$lockfile" && chmod 0666 "$lockfile" && hold "$lockfile"
expect_runs "a squatted lock directory" "$lockdir"
x11_finish
