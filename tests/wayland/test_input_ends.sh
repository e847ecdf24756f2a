# The user's input ends an unprotected saver with 0: a key, a pointer move
# beyond the mouse rule (3 pixels from where the first move left it keep the
# saver, 4 end it), a button; the wheel does nothing. The pointer enters the
# cover at 200, 200 and the first move takes it to 201, 200: the moves after
# keep within 3 pixels of both, or go 4 beyond both, whichever the program
# takes for the first.
source "$(dirname "$0")/lib.sh"
wl_setup 640x480
wl_settings 0 1001 0 0

start() {
    wl_cursor set 200 200
    wl_start_saver
    wl_wait_programs 1 20 || { wl_fail "$1: no saver shown"; return 1; }
}

expect_end() {
    wl_wait_exit "$WL_SAVER" 5
    [ "$WL_STATUS" = 0 ] && wl_pass "$1 ends it with 0" || wl_fail "after $1: $WL_STATUS"
    [ "$WL_STATUS" = running ] && kill -TERM "$WL_SAVER" && wl_wait_exit "$WL_SAVER" 5
}

# Still running a second later: input that ends the saver ends it at once.
still_running() { ! wl_wait_until 1 eval '! kill -0 "$WL_SAVER" 2>/dev/null'; }

if start pointer; then
    wl_cursor move 1 0  # the first move only records where the pointer is
    # The rule reads the pointer when it handles a move, not the move's
    # position: each move is handled before the next is made.
    sleep 0.4
    wl_cursor move 1 1  # to 202, 201
    still_running && wl_pass "a 3-pixel move keeps it" || wl_fail "a 3-pixel move ended it"
    wl_cursor move 1 1  # to 203, 202
    expect_end "a 4-pixel move"
fi

if start key; then
    wl_type -k Escape
    expect_end "a key"
fi

if start button; then
    wl_cursor press button1
    wl_cursor release button1
    expect_end "a button press"
fi

if start wheel; then
    wl_cursor press button4
    wl_cursor release button4
    still_running && wl_pass "the wheel does nothing" || wl_fail "the wheel ended it"
    kill -TERM "$WL_SAVER"
    wl_wait_exit "$WL_SAVER" 5
    [ "$WL_STATUS" = 0 ] || wl_fail "SIGTERM: $WL_STATUS"
fi
wl_finish
