#!/usr/bin/env bash
# The Wayland key path against X11's on a real X server: for each layout, the
# server's keymap is set, and every key under every modifier and group must
# give the same key information through X11 as through the Wayland keyboard,
# given the server's keymap dumped, and given the keymap xkbcommon compiles
# from the same names, as a compositor does.
set -uo pipefail
tool=${1:?usage: versus_x11.sh /path/to/xkb_versus_x11}
for t in Xvfb setxkbmap xkbcomp; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is not installed (xvfb, x11-xkb-utils)"; exit 77; }
done
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/displayfd"
Xvfb -displayfd 9 -nolisten tcp -noreset 9>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server=$!
n=""
read -r -t 10 n <"$work/displayfd" || true
[ -n "$n" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$n"

failed=0
# compare WHAT TOOL_ARGUMENTS...
compare() {
    local what=$1
    shift
    if "$tool" "$@" >"$work/out.txt"; then
        echo "ok: $what: $(tail -n 1 "$work/out.txt")"
    else
        echo "FAIL: $what:"
        head -n 40 "$work/out.txt"
        tail -n 1 "$work/out.txt"
        failed=1
    fi
}
# layout, variant, options, groups
while read -r layout variant options groups; do
    [ "$variant" = - ] && variant=""
    [ "$options" = - ] && options=""
    name="$layout${variant:+($variant)}${options:+ $options}"
    if ! setxkbmap -rules evdev -model pc105 -layout "$layout" -variant "$variant" -option "" -option "$options"; then
        echo "FAIL: setxkbmap $name"
        failed=1
        continue
    fi
    xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null
    # The server's own keymap, then the one a compositor compiles from the names.
    compare "$name, the server's keymap" "$work/keymap.xkb" "$groups"
    compare "$name, xkbcommon's keymap" --names "$layout" "$variant" "$options" "$groups"
done <<'LAYOUTS'
us - - 1
jp - - 1
jp,jp ,kana grp:alt_shift_toggle 2
jp kana - 1
de,us - - 2
ru,de - - 2
am - - 1
us intl - 1
ru,jp,us - - 3
us,ru - grp:caps_toggle 2
de - - 1
fr - - 1
jp OADG109A - 1
us dvorak - 1
us - caps:shiftlock 1
us - ctrl:swapcaps 1
us - keypad:pointerkeys 1
gr - - 1
th - - 1
LAYOUTS
exit $failed
