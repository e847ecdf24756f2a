# Configuring (/c): the dialog is an ordinary window of the window manager:
# its title in UTF-8, a fixed size, and the manager's close request closes it.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1001 0 0
x11_build_probe

x11_start_dialog
dialog=$X11_DIALOG

info=$(xwininfo -id "$dialog")
props=$(xprop -id "$dialog")
echo "$info" | grep -q "Override Redirect State: no" && x11_pass "managed by the window manager" ||
    x11_fail "the dialog is override-redirect"
# The dialog's caption: "Pelorin の設定".
echo "$props" | grep -q '^_NET_WM_NAME(UTF8_STRING) = "Pelorin の設定"' && x11_pass "UTF-8 title" ||
    x11_fail "title: $(echo "$props" | grep _NET_WM_NAME)"
echo "$props" | grep -q '^WM_NAME(.*) = "Pelorin の設定"' && x11_pass "WM_NAME too" || x11_fail "no WM_NAME"
size=$(echo "$info" | awk '/-geometry/ { sub(/[+-].*/, "", $2); print $2 }' | tr x ' ')
read -r w h <<<"$size"
echo "$props" | grep -q "minimum size: $w by $h" && echo "$props" | grep -q "maximum size: $w by $h" &&
    x11_pass "fixed size ${w}x${h}" || x11_fail "size hints: $(echo "$props" | grep -i size)"
echo "$props" | grep -q "WM_PROTOCOLS.*WM_DELETE_WINDOW" && x11_pass "takes WM_DELETE_WINDOW" ||
    x11_fail "no WM_DELETE_WINDOW protocol"

"$X11_PROBE" close "$dialog"
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 1 ] && x11_pass "the close request ends the dialog (status 1)" ||
    x11_fail "after the close request: $X11_STATUS"
x11_finish
