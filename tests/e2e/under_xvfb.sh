#!/bin/sh
# Runs the command under an X server and a session bus of its own; the bus starts the
# accessibility bus when the test asks for it, with its socket in a runtime folder of this run.
# The server picks a free display itself and reports it (-displayfd), so parallel runs never race
# for one. MORVANE_XVFB_SCREEN sets another screen size.
runtime=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${MORVANE_XVFB_SCREEN:-1600x1000x24}" \
    3>"$runtime/display" 2>"$runtime/server.log" &
server=$!
# A run stopped from outside (a test's timeout) takes its server along.
trap 'kill $server 2>/dev/null; rm -rf "$runtime"; exit 143' TERM INT
tries=0
while ! grep -q '^[0-9]' "$runtime/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $server 2>/dev/null; then
        echo "The X server did not start:" >&2
        cat "$runtime/server.log" >&2
        kill $server 2>/dev/null
        rm -rf "$runtime"
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$runtime/display") XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$runtime"
exit $status
