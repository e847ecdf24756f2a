# The scale per monitor: with PELORIN_SCALE=auto and no Xft.dpi each
# monitor's program takes its scale from the monitor's physical size (a
# 192-dpi one at 2 beside a 96-dpi one at 1, its prompt twice the size);
# Xft.dpi or a number applies to all.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
mon_split fine 1920/254x1080/143+0+0 plain 1920/508x1080/286+1920+0
x11_settings 0 1002 0 1
x11_store_password_abc

# "W0 W1": the prompt's width on each monitor, with the given settings.
prompt_widths() {
    local m widths=""
    x11_start_saver "$@"
    mon_wait_programs 2 10 || { echo "none"; return; }
    for m in 0 1; do
        xdotool mousemove $((m * 1920 + 960)) 540
        xdotool key a
        mon_prompt_within "$m" 5 || { echo "none"; return; }
        widths="$widths $(mon_prompt "$m" | awk '{ print $1 }')"
        xdotool key Escape
        x11_wait_until 3 mon_prompt_gone "$m"
    done
    xdotool key a
    mon_prompt_within 1 5
    xdotool type --delay 20 abc
    xdotool key Return
    x11_wait_exit "$X11_SAVER" 5
    echo $widths
}

read -r w0 w1 <<<"$(prompt_widths PELORIN_SCALE=auto)"
[ -n "$w1" ] && [ "$w0" = $((w1 * 2)) ] && x11_pass "auto: the 192-dpi monitor at 2 ($w0), the 96-dpi one at 1 ($w1)" ||
    x11_fail "auto: prompt widths '$w0' and '$w1'"
read -r w0 w1 <<<"$(prompt_widths PELORIN_SCALE=1)"
[ -n "$w1" ] && [ "$w0" = "$w1" ] && x11_pass "a number applies to all ($w0, $w1)" ||
    x11_fail "PELORIN_SCALE=1: prompt widths '$w0' and '$w1'"
command -v xrdb >/dev/null || { echo "FAIL: xrdb is missing (x11-xserver-utils)"; exit 1; }
echo 'Xft.dpi: 192' | xrdb -merge
read -r w0 w1 <<<"$(prompt_widths PELORIN_SCALE=auto)"
[ -n "$w1" ] && [ "$w0" = "$w1" ] && [ "$w0" -gt 600 ] && x11_pass "Xft.dpi applies to all ($w0, $w1)" ||
    x11_fail "Xft.dpi 192: prompt widths '$w0' and '$w1'"
x11_finish
