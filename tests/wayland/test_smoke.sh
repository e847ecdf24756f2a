# The test bench itself, before any saver: sway comes up headless with two
# outputs, the seat has a keyboard and a pointer, the key logger gets wtype's
# keys and the seat cursor's motion and clicks, and grim shoots each output
# at its own size, the logger's colour where its window stands. sway offers
# what the saver's tests take for granted.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480 800x600

for g in zwlr_layer_shell_v1 zwlr_input_inhibit_manager_v1 zwlr_screencopy_manager_v1; do
    wl_offers "$g" && wl_pass "sway offers $g" || wl_fail "sway offers no $g"
done

wl_start_key_logger 3366cc
wl_pass "the key logger is up and has the keyboard"

wl_type hello
if wl_wait_until 5 wl_keys_logged '^key up o$' &&
    [ "$(wl_keys_got | grep '^down' | tr '\n' ' ')" = "down h down e down l down l down o " ]; then
    wl_pass "wtype's keys reach the focused client"
else
    wl_fail "the key logger got: $(wl_keys_got | tr '\n' ' ')"
fi

wl_cursor set 100 100
wl_cursor move 20 10
if wl_wait_until 5 wl_keys_logged '^motion 120 110$'; then
    wl_pass "the seat cursor's motion reaches the client under it"
else
    wl_fail "no motion to 120, 110: $(grep -E '^(pointer|motion)' "$WL_KEYS" | tr '\n' ' ')"
fi
wl_cursor press button1
wl_cursor release button1
wl_wait_until 5 wl_keys_logged '^button up 272$' && wl_pass "the seat cursor's clicks reach it" ||
    wl_fail "no click: $(grep '^button' "$WL_KEYS" | tr '\n' ' ')"

wl_shot HEADLESS-1 "$WL_WORK/one.png" || wl_fail "grim: $(cat "$WL_WORK/grim.err")"
wl_shot HEADLESS-2 "$WL_WORK/two.png" || wl_fail "grim: $(cat "$WL_WORK/grim.err")"
[ "$(wl_image_size "$WL_WORK/one.png")" = "640 480" ] && [ "$(wl_image_size "$WL_WORK/two.png")" = "800 600" ] &&
    wl_pass "grim shoots each output at its size" ||
    wl_fail "shots of $(wl_image_size "$WL_WORK/one.png") and $(wl_image_size "$WL_WORK/two.png")"
percent=$(wl_colour_percent "$WL_WORK/one.png" 3366cc)
[ "${percent:-0}" -ge 99 ] && wl_pass "the logger's window fills the first output" ||
    wl_fail "the logger's colour on ${percent:-0}% of the first output"
percent=$(wl_colour_percent "$WL_WORK/two.png" 3366cc)
[ "${percent:-100}" = 0 ] && wl_pass "and none of the second" || wl_fail "the logger's colour on $percent% of the second"

# The attacker's client of the lock tests: an overlay surface over the first
# output that takes the keyboard from the window and gets the keys.
overlay="$WL_HOME/overlay.log"
wl_start_logger cc3322 "$overlay" --overlay || wl_finish
wl_wait_until 5 grep -q '^enter$' "$overlay" && wl_wait_until 5 eval '[ "$(wl_keyboard_focus)" = leave ]' &&
    wl_pass "an overlay surface takes the keyboard" || wl_fail "the overlay: $(xargs <"$overlay")"
wl_type x
wl_wait_until 5 grep -q '^key down x$' "$overlay" && wl_pass "and gets the keys" || wl_fail "the overlay got no key"
wl_shot HEADLESS-1 "$WL_WORK/one.png"
percent=$(wl_colour_percent "$WL_WORK/one.png" cc3322)
[ "${percent:-0}" -ge 99 ] && wl_pass "and covers its output" || wl_fail "the overlay on ${percent:-0}% of its output"
wl_finish
