#!/bin/bash
# What one present costs under the keeper, from the program's draw to the
# pixels on the X server, with MIT-SHM and with XPutImage
# (PELORIN_X11_SHM=0), on Xvfb at 1920x1080.
#   bash bench/present/present_latency.sh BUILD_DIR [FRAMES]
set -u
BUILD=${1:?usage: present_latency.sh BUILD_DIR [FRAMES]}
FRAMES=${2:-300}
KEEPER="$BUILD/libexec/pelorin/pelorin-keeper"
CHILD="$BUILD/bench/present_latency"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }
WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
mkfifo "$WORK/fd"
Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp 9>"$WORK/fd" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$WORK/fd"
export DISPLAY=":$n" PELORIN_WINDIR="$WORK"
printf '[ScreenSaver.Pelorin]\r\nPWProtected=0\r\n' >"$WORK/control.ini"
for shm in 1 0; do
    echo -n "PELORIN_X11_SHM=$shm: "
    PELORIN_X11_SHM=$shm "$KEEPER" "$CHILD" ScreenSaver.Pelorin PWProtected control.ini present_latency \
        "$DISPLAY" "$FRAMES"
done
