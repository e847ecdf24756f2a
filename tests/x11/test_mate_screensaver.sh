# mate-screensaver offers the display modes that have a file in
# applications/screensavers; set to Pelorin's (mode 'single', theme
# screensavers-pelorin) under a private D-Bus session, it runs pelorin.scr -s
# in its own window, where the ball must show, and stops it quietly. It runs
# only programs in its engine directories, /usr/libexec/xscreensaver among
# them, where the package links the program: the test puts the link there in
# a private mount namespace (an overlay that nothing outside it sees), so it
# needs root.
source "$(dirname "$0")/lib.sh"
for t in mate-screensaver mate-screensaver-command dbus-run-session gsettings; do
    command -v "$t" >/dev/null || {
        echo "SKIP: $t is not installed (apt-get install --no-install-recommends mate-screensaver dbus)"
        exit $X11_SKIP
    }
done
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: needs root and a private mount namespace (unshare -m) to put pelorin.scr in /usr/libexec/xscreensaver"
    exit $X11_SKIP
fi
x11_setup 640x480
x11_settings 0 1002 0 0
source_dir=$(cd "$X11_HERE/../.." && pwd)

# The shipped desktop file, where the menu of screen savers finds it, and
# the program where the package links it.
mkdir -p "$X11_WORK/data/applications/screensavers" "$X11_WORK/libexec/xscreensaver" "$X11_WORK/overlay" \
    "$X11_WORK/config"
cp "$source_dir/packaging/desktop/pelorin.desktop" "$X11_WORK/data/applications/screensavers/"
ln -s "$(readlink -f "$X11_SCR")" "$X11_WORK/libexec/xscreensaver/pelorin.scr"
cat >"$X11_WORK/session.sh" <<'SESSION'
set -u
mount -t overlay overlay -o "lowerdir=/usr/libexec,upperdir=$X11_WORK/libexec,workdir=$X11_WORK/overlay" /usr/libexec ||
    { echo "no overlay"; exit 1; }
gsettings set org.mate.screensaver mode 'single'
gsettings set org.mate.screensaver themes "['screensavers-pelorin']"
gsettings set org.mate.screensaver lock-enabled false
mate-screensaver --no-daemon >"$X11_WORK/mate.out" 2>"$X11_WORK/saver.err" &
mate=$!
for i in $(seq 50); do mate-screensaver-command --query >/dev/null 2>&1 && break; sleep 0.1; done
mate-screensaver-command --activate
# Until the program draws: a ball on black.
drawn=""
for i in $(seq 40); do
    sleep 0.25
    pgrep -P "$mate" -x pelorin.scr >/dev/null || continue
    import -window root "$X11_WORK/shot.png" 2>/dev/null || continue
    box=$(convert "$X11_WORK/shot.png" -bordercolor black -border 1 -fuzz 0 -trim -format '%w %h' info: 2>/dev/null)
    read -r w h <<<"$box"
    if [ -n "$w" ] && [ "$w" -gt 8 ] && [ "$w" -le 192 ] && [ "$h" -le 192 ]; then drawn="$box"; break; fi
done
echo "drawn: $drawn"
pid=$(pgrep -P "$mate" -x pelorin.scr | head -1)
echo "pid: $pid"
[ -n "$pid" ] && tr '\0' '\n' <"/proc/$pid/environ" | grep '^XSCREENSAVER_WINDOW=' && tr '\0' ' ' <"/proc/$pid/cmdline" && echo
mate-screensaver-command --deactivate
for i in $(seq 50); do pgrep -P "$mate" -x pelorin.scr >/dev/null || break; sleep 0.1; done
pgrep -P "$mate" -x pelorin.scr >/dev/null && echo "still running" || echo "ended"
kill "$mate"
wait "$mate" 2>/dev/null
SESSION
env X11_WORK="$X11_WORK" XDG_DATA_DIRS="$X11_WORK/data:/usr/local/share:/usr/share" \
    XDG_CONFIG_HOME="$X11_WORK/config" GSETTINGS_BACKEND=keyfile XDG_CURRENT_DESKTOP=MATE \
    unshare -m dbus-run-session -- bash "$X11_WORK/session.sh" >"$X11_WORK/session.out" 2>&1
grep -v -e dbus-daemon -e SpiRegistry "$X11_WORK/session.out"
out=$(cat "$X11_WORK/session.out")
grep -q "^drawn: [0-9]" <<<"$out" && x11_pass "mate-screensaver shows the ball ($(grep '^drawn' <<<"$out"))" ||
    x11_fail "mate-screensaver showed no ball"
grep -q "^XSCREENSAVER_WINDOW=" <<<"$out" && x11_pass "in mate-screensaver's window" ||
    x11_fail "pelorin.scr was not given a window"
grep -q "^ended" <<<"$out" && x11_pass "stopped with the screen saver" || x11_fail "pelorin.scr outlived the deactivation"
grep -q "pelorin.scr: " "$X11_WORK/saver.err" && x11_fail "pelorin.scr wrote: $(grep 'pelorin.scr: ' "$X11_WORK/saver.err")"
x11_finish
