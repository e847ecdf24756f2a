# A protected saver asks for the password: a key brings up the prompt over
# the saver, a wrong password brings a notice and the saver goes on, the
# right one ends it with 0.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_settings 0 1002 0 1
wl_store_password_abc
wl_cursor set 100 100

wl_start_saver
wl_wait_programs 1 20 || { wl_fail "the saver did not show"; wl_finish; }
wl_type -k a
# The percentage of the prompt's area that is not black: over the black
# saver, most of it once the prompt shows on top.
prompt_lit() {
    local w h x y
    read -r w h x y <<<"$(wl_trace 0 | awk '$1 == "over" { print $2; exit }' | tr 'x+' '  ')"
    [ -n "$y" ] && wl_shot HEADLESS-1 "$WL_WORK/prompt.png" || return 1
    convert "$WL_WORK/prompt.png" -crop "${w}x${h}+${x}+${y}" +repage -fill white +opaque black \
        -format '%[fx:int(100*mean)]' info:
}
prompt_shows() { [ "$(prompt_lit)" -gt 50 ] 2>/dev/null; }

if wl_wait_until 5 wl_windows_over_are 0 1; then
    wl_wait_until 5 prompt_shows && wl_pass "a key brings up the prompt over the saver" ||
        wl_fail "only $(prompt_lit) % of the prompt's area is lit"
else
    wl_fail "no prompt after a key: $(wl_trace 0 | xargs)"
fi

wl_type wrong
wl_type -k Return
wl_wait_until 5 wl_windows_over_are 0 2 && wl_pass "a wrong password is refused with a notice" ||
    wl_fail "no notice after a wrong password: $(wl_trace 0 | xargs)"
wl_type -k Return
wl_wait_until 5 wl_windows_over_are 0 0 || wl_fail "windows left after the notice: $(wl_trace 0 | xargs)"
kill -0 "$WL_SAVER" 2>/dev/null && wl_pass "the saver goes on after a wrong password" ||
    wl_fail "the saver ended after a wrong password"

wl_type -k a
wl_wait_until 5 wl_windows_over_are 0 1 || wl_fail "no second prompt"
wl_type abc
wl_type -k Return
wl_wait_exit "$WL_SAVER" 5
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
wl_finish
