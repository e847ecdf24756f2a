# Another X client guesses the password through the keyboard (XTEST, which
# the server cannot tell from the user): after the third wrong password in
# a row the prompt stays away for a doubling while (1 s, 2 s, 4 s ...), keys
# meanwhile start nothing, and the right password then still unlocks.
source "$(dirname "$0")/lib.sh"
x11_setup 640x480
x11_settings 0 1002 0 1

# Waits up to SECONDS for the prompt; true when it came.
prompt_within() { x11_wait_prompt "$1"; }

# A key, then another each second, until the prompt comes; up to SECONDS.
key_until_prompt() {
    local i
    for i in $(seq "$1"); do
        xdotool key a
        x11_wait_prompt 1 && return 0
    done
    return 1
}

# One wrong guess: a key for the prompt (which must come within PATIENCE
# seconds), a wrong password, the notice dismissed.
guess_wrong() {
    local n=$1 patience=$2 i
    xdotool key a
    prompt_within "$patience" || { x11_fail "guess $n: no prompt within $patience s"; x11_finish; }
    xdotool type --delay 20 wrong
    xdotool key Return
    # The notice over the prompt, then dismissed.
    x11_wait_other_windows 2 || x11_fail "guess $n: no notice"
    xdotool key Return
    x11_wait_until 3 x11_prompt_gone
}

x11_start_saver
x11_wait_saver_shown || { echo "FAIL: no saver window"; exit 1; }
guess_wrong 1 5
guess_wrong 2 2
guess_wrong 3 2
x11_pass "the first three guesses get the prompt at once"
# Three wrong in a row: a second without the prompt. Keys until it comes,
# then two more wrong ones: 2 s, then 4 s.
key_until_prompt 5 || x11_fail "no prompt after the first delay"
guess_wrong 4 5
key_until_prompt 5 || x11_fail "no prompt after the second delay"
guess_wrong 5 5
start=$(date +%s%N)
xdotool key a
if prompt_within 2; then
    x11_fail "after five wrong guesses the prompt came at once"
else
    x11_pass "after five wrong guesses a key brings no prompt for 2 s"
fi
# The delay is 4 s from the notice; a key now and then, until the prompt comes.
key_until_prompt 6
ms=$((($(date +%s%N) - start) / 1000000))
[ -n "$(x11_prompt_window)" ] && [ "$ms" -ge 3000 ] && x11_pass "the prompt comes back after the delay ($ms ms)" ||
    x11_fail "the prompt after $ms ms: '$(x11_prompt_window)'"
# A key sent just after the one that brought the prompt is in its field.
xdotool key BackSpace BackSpace BackSpace BackSpace Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password still unlocks (status 0)" || x11_fail "at the end: $X11_STATUS"
x11_finish
