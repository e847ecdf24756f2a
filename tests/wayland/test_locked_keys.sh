# A protected saver holds the keyboard: a desktop window that had the focus
# loses it when the saver starts and gets none of the keys and clicks made
# while it runs, nor the focus that another client (swaymsg) gives it, nor
# a place over the saver when made fullscreen, with the prompt down or up;
# nor does a window opened while it runs; their colours show on no output.
# After the right password the desktop has the keyboard back and gets keys
# again.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 640x480
wl_start_key_logger 3366cc
wl_settings 0 1002 0 1
wl_store_password_abc
wl_cursor set 100 100

wl_start_saver
wl_wait_programs 2 20 || { wl_fail "two programs did not show their savers"; wl_finish; }
wl_wait_until 5 eval '[ "$(wl_keyboard_focus)" = leave ]' && wl_pass "the desktop window loses the keyboard" ||
    wl_fail "the desktop window keeps the keyboard: $(tail -3 "$WL_KEYS" | xargs)"
locked_at=$(wl_lines "$WL_KEYS")
late="$WL_HOME/late.log"
wl_start_logger 22aa44 "$late" || wl_finish


attack() {
    wl_type "secret"
    wl_cursor set 100 100
    wl_cursor press button1
    wl_cursor release button1
    wl_as_user swaymsg '[app_id="key_logger"] focus' >/dev/null 2>&1
    wl_as_user swaymsg '[app_id="key_logger"] fullscreen enable' >/dev/null 2>&1
    wl_type -k Return
}
got_since_locked() { wl_keys_while_locked "$WL_KEYS" "$locked_at" ${1:+"$1"}; }
# What the window opened while locked got but its window: nothing.
late_got() { wl_keys_while_locked "$late" 1 ${1:+"$1"}; }

covered() {
    local o
    for o in HEADLESS-1 HEADLESS-2; do
        wl_shot "$o" "$WL_WORK/shot.png" || return 1
        [ "$(wl_colour_percent "$WL_WORK/shot.png" 3366cc)" = 0 ] || return 1
        [ "$(wl_colour_percent "$WL_WORK/shot.png" 22aa44)" = 0 ] || return 1
    done
}

attack
# The keys went somewhere: to the saver, whose prompt they bring up.
wl_wait_until 5 wl_prompt_up 0 ||
    wl_fail "the keys brought up no prompt on the first output: $(wl_trace 0 | xargs)"
covered && wl_pass "no output shows the desktop windows" || wl_fail "a desktop window shows"
attack
wl_type -k Escape -k Return
[ -z "$(got_since_locked)" ] && wl_pass "the desktop window got no key, click or focus while locked" ||
    wl_fail "while locked the desktop window got: $(got_since_locked | xargs)"
[ -z "$(late_got)" ] && wl_pass "the window opened while locked got no key, click or focus" ||
    wl_fail "the window opened while locked got: $(late_got | xargs)"

wl_unlock_abc 0
ended_at=$(wl_lines "$WL_KEYS") late_ended_at=$(wl_lines "$late")
[ "$WL_STATUS" = 0 ] && wl_pass "the right password ends it with 0" || wl_fail "after the right password: $WL_STATUS"
[ -z "$(got_since_locked "$ended_at")$(late_got "$late_ended_at")" ] ||
    wl_fail "the desktop got the password: $(got_since_locked "$ended_at" | xargs) / $(late_got "$late_ended_at" | xargs)"

# Either window may have the keyboard back; one of them gets the key.
wl_type z
wl_wait_until 5 grep -q '^key down z$' "$WL_KEYS" "$late" && wl_pass "after the unlock the desktop gets keys" ||
    wl_fail "no key reached the desktop after the unlock"
wl_finish
