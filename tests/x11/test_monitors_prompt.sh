# Two monitors side by side (an Xvfb of 3840x1080 split by xrandr
# --setmonitor, whose own monitor spans both and is left out): one program
# each; the prompt opens on the monitor under the pointer, wholly inside
# it, one at a time; keys go to the prompt wherever the pointer is, and the
# right password, typed while the pointer crosses, ends all with 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitors_lib.sh"
x11_setup 3840x1080
mon_split left 1920/508x1080/286+0+0 right 1920/508x1080/286+1920+0
x11_settings 0 1002 0 1
x11_store_password_abc

x11_start_saver
mon_wait_programs 2 10 && x11_pass "two programs, each showing its saver" ||
    { x11_fail "programs: $(mon_programs); traces: $(mon_trace 0) / $(mon_trace 1)"; x11_finish; }
for m in 0 1; do
    read -r w h x y <<<"$(mon_trace "$m" | awk '$1 == "saver" { print $2; exit }' | tr 'x+' '  ')"
    [ "$w $h $x $y" = "1920 1080 0 0" ] && x11_pass "monitor $m: the saver window covers its monitor" ||
        x11_fail "monitor $m: the saver window is $w x $h at $x,$y"
done
# Two monitors of one size never fly the same flight: the balls differ in
# place in most shots.
same=0
for i in $(seq 5); do
    x11_shot "$X11_WORK/f.png"
    convert "$X11_WORK/f.png" -crop 1920x1080+0+0 +repage "$X11_WORK/l.png"
    convert "$X11_WORK/f.png" -crop 1920x1080+1920+0 +repage "$X11_WORK/r.png"
    [ "$(x11_nonblack_box "$X11_WORK/l.png")" = "$(x11_nonblack_box "$X11_WORK/r.png")" ] && same=$((same + 1))
    x11_wait_frames 2
done
[ "$same" -le 1 ] && x11_pass "the two balls fly apart (same place in $same of 5 shots)" ||
    x11_fail "the two monitors show the same flight ($same of 5 shots)"

for m in 0 1; do
    xdotool mousemove $((m * 1920 + 960)) 540
    xdotool key a
    if mon_prompt_within "$m" 5; then
        p=$(mon_prompt "$m")
        mon_inside "$p" 1920 1080 && x11_pass "pointer on monitor $m: the prompt inside it ($p)" ||
            x11_fail "pointer on monitor $m: the prompt at $p"
        other=$(mon_prompt $((1 - m)))
        [ -z "$other" ] && x11_pass "no prompt on the other monitor" || x11_fail "a second prompt: $other"
        # What the screen shows there: the prompt's pixels, not black.
        read -r pw ph px py <<<"$p"
        x11_shot "$X11_WORK/p.png"
        box=$(convert "$X11_WORK/p.png" -crop "${pw}x${ph}+$((px + m * 1920))+${py}" +repage \
            -format '%[fx:maxima.r]' info: 2>/dev/null)
        [ "$box" != "0" ] && x11_pass "the screen shows the prompt on monitor $m" ||
            x11_fail "the prompt's place on monitor $m is black"
    else
        x11_fail "pointer on monitor $m: no prompt"
    fi
    # Moving across while it is open neither closes it nor opens another.
    xdotool mousemove $(((1 - m) * 1920 + 500)) 300
    # Frames drawn after the move: the keeper and the programs have had it.
    x11_wait_frames || x11_fail "no frames after the pointer crossed"
    [ -n "$(mon_prompt "$m")" ] && [ -z "$(mon_prompt $((1 - m)))" ] &&
        x11_pass "the pointer on the other monitor: still the one prompt on $m" ||
        x11_fail "after the pointer crossed: '$(mon_prompt 0)' / '$(mon_prompt 1)'"
    xdotool key Escape
    x11_wait_until 3 mon_prompt_gone "$m" || x11_fail "Escape, typed on the other monitor, left the prompt"
done

# The password typed while the pointer crosses to the other monitor.
programs=$(pgrep -P "$X11_SAVER")
xdotool mousemove 960 540
xdotool key a
mon_prompt_within 0 5 || x11_fail "no prompt for the password"
xdotool type --delay 30 a
xdotool mousemove 2500 500
xdotool type --delay 30 bc
xdotool mousemove 2600 600 key Return
x11_wait_exit "$X11_SAVER" 5
[ "$X11_STATUS" = 0 ] && x11_pass "the right password, typed across monitors, ends all with 0" ||
    x11_fail "after the password: $X11_STATUS"
programs_left() {
    local p
    left=""
    for p in $programs; do kill -0 "$p" 2>/dev/null && left="$left $p"; done
    [ -z "$left" ]
}
x11_wait_until 10 programs_left
[ -n "$programs" ] && [ -z "$left" ] && x11_pass "no program runs after" || x11_fail "programs remain:$left"
x11_finish
