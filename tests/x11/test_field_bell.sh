# The prompt's password field does not scroll: it takes the characters that
# fit and rings the X bell for each one it refuses.
source "$(dirname "$0")/lib.sh"
x11_setup 800x600
x11_settings 0 1002 0 1
x11_build_probe

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
xdotool key a
x11_wait_prompt || { echo "FAIL: no prompt after a key"; exit 1; }

"$X11_PROBE" bells 10 >"$X11_WORK/bells" &
X11_PIDS+=($!)
x11_wait_until 5 grep -q listening "$X11_WORK/bells"
# 25 characters: the field holds 19 of them. Once the program has drawn
# frames after them it has rung for every one; the probe's mark ends the
# count behind those bells.
xdotool type --delay 40 abcdefghijklmnopqrstuvwxy
x11_wait_frames || x11_fail "no frames after the typing"
"$X11_PROBE" ring-mark
wait "${X11_PIDS[-1]}"
bells=$(tail -n 1 "$X11_WORK/bells")
[ "$bells" = 6 ] && x11_pass "six refused characters rang the bell six times" ||
    x11_fail "the bell rang '$bells' times for six refused characters"
x11_finish
