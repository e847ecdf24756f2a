# Waits and picture checks that the X11 and the Wayland end-to-end tests
# share; each lib.sh sources this file and names them in its own prefix.

# Waits up to SECONDS until COMMAND [ARG...] succeeds: false when it never
# does. A test waits for what it needs, never for a fixed time, unless it
# measures time itself.
test_wait_until() {
    local seconds=$1 i
    shift
    for i in $(seq $((seconds * 20))); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# Waits up to SECONDS for PID (a child of the shell) to end; TEST_STATUS
# becomes its exit status, or "running".
test_wait_exit() {
    local pid=$1 seconds=$2 i
    TEST_STATUS=running
    for i in $(seq $((seconds * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            TEST_STATUS=$?
            return
        fi
        sleep 0.05
    done
}

# The box "W H +X +Y" of what is not black in an image.
test_nonblack_box() {
    convert "$1" -bordercolor black -border 1 -fuzz 0 -trim -format '%w %h %X %Y' info: 2>/dev/null
}

# The number of pixels in which two images differ.
test_diff_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}
