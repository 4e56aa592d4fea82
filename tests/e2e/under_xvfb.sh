#!/bin/sh
# Runs the command under an X server and a session bus of its own; the bus starts the
# accessibility bus when the test asks for it, with its socket in a runtime folder of this run.
# Each run takes a display number by making a lock folder first (mkdir is atomic), starting from
# a number of its own, so parallel runs never share a server; the command starts once the server
# answers. MORVANE_XVFB_SCREEN sets another screen size.
runtime=$(mktemp -d)
screen=${MORVANE_XVFB_SCREEN:-1600x1000x24}
display=""
server=""
lock=""

cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    [ -n "$lock" ] && rmdir "$lock" 2>/dev/null
    rm -rf "$runtime"
}
# A run stopped from outside (a test's timeout) takes its server along.
trap 'cleanup; exit 143' TERM INT

answers() {
    DISPLAY=:$1 xdotool getdisplaygeometry >/dev/null 2>&1
}

number=$((200 + $$ % 3000))
while [ -z "$display" ] && [ $number -lt 3400 ]; do
    number=$((number + 1))
    # Taken by another run, or by a server that is not ours.
    mkdir "/tmp/morvane-xvfb-$number" 2>/dev/null || continue
    lock=/tmp/morvane-xvfb-$number
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then
        rmdir "$lock"
        lock=""
        continue
    fi
    # -noreset: a server resets whenever its last client leaves, and a client connecting during
    # the reset (the app, once the probe below has let go) is refused.
    Xvfb ":$number" -nolisten tcp -noreset -screen 0 "$screen" 2>"$runtime/server.log" &
    server=$!
    tries=0
    while [ $tries -lt 100 ] && kill -0 "$server" 2>/dev/null && ! answers "$number"; do
        tries=$((tries + 1))
        sleep 0.1
    done
    if answers "$number"; then
        display=$number
    else
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=""
        rmdir "$lock"
        lock=""
    fi
done
if [ -z "$display" ]; then
    echo "No X server could be started:" >&2
    cat "$runtime/server.log" >&2
    cleanup
    exit 1
fi
DISPLAY=:$display XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"
status=$?
cleanup
exit $status
