# A keyboard in kana mode types half-width katakana: the kana of a label's
# mnemonic pair works as its letter does, with Alt (ｻ of the retype label
# of the change-password dialog) and alone (ﾛ of the protect box).
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1001 0 1
x11_start_window_manager
# The kana keys get keycodes of their own: xdotool would otherwise map one
# in for each key and back straight after, and a key that the program read
# after the mapping went back would be no key at all.
read -r kc_sa kc_ro <<<"$(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2 }' | head -2 | xargs)"
xmodmap -e "keycode $kc_sa = kana_SA" -e "keycode $kc_ro = kana_RO" ||
    { echo "FAIL: no free keycodes for the kana keys"; exit 1; }

x11_start_dialog
x11_focus_dialog
dialog=$X11_FOCUSED

# No password yet: the focus is in the new-password field. Alt+ｻ leads to the
# retype field, so the same text in both is accepted and stored.
xdotool key alt+s
x11_wait_until 5 x11_focus_moved_within "$X11_SAVER" "$dialog" || { echo "FAIL: no change-password dialog"; exit 1; }
child=$(x11_focus)
xdotool type ab
xdotool key alt+kana_SA
xdotool type ab
xdotool key Return
key=$(printf '\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68=')
x11_wait_until 5 grep -aqF "$key" "$PELORIN_WINDIR/control.ini" && x11_pass "Alt+ｻ reached the retype field: the password is stored" ||
    x11_fail "no password stored: $(cat -v "$PELORIN_WINDIR/control.ini")"

# Back on OK, ﾛ alone clears the protect box, and Return writes it: both
# go to the dialog in turn once the change-password dialog is gone (the
# program has left its loop: a key before would go to it) and the dialog
# has the focus again.
child_gone() { ! xwininfo -id "$child" 2>/dev/null | grep -q IsViewable; }
x11_wait_until 5 child_gone || x11_fail "the change-password dialog stays"
x11_wait_until 5 x11_focus_is "$dialog" || x11_fail "the focus did not come back: $(x11_focus)"
xdotool key kana_RO
xdotool key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 1 ] && grep -aq "PWProtected=0" "$PELORIN_WINDIR/control.ini" &&
    x11_pass "ﾛ toggled the protect box" || x11_fail "status $X11_STATUS, $(cat -v "$PELORIN_WINDIR/control.ini")"
x11_finish
