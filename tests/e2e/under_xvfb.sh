#!/bin/sh
# Runs the command under an X server and a session bus of its own; the bus starts the
# accessibility bus when the test asks for it, with its socket in a runtime folder of this run.
# xvfb-run -a takes the first free display from the number given; starting from a number of our
# own keeps parallel runs off the same one. MORVANE_XVFB_SCREEN sets another screen size.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime xvfb-run -a -n $((100 + $$ % 4000)) -s "-screen 0 ${MORVANE_XVFB_SCREEN:-1600x1000x24}" \
    dbus-run-session -- "$@"
