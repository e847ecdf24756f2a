source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_build_probe
x11_settings 0 1002 0 1
x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
"$X11_PROBE" send-root-size 100 100 randr; echo "probe $?"
sleep 0.5
xwininfo -root -children | grep -i pelorin
