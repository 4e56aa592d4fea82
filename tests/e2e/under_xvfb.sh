#!/bin/sh
# Runs the command under an X server of its own. xvfb-run -a takes the first free display from
# the number given; starting from a number of our own keeps parallel runs off the same one.
exec xvfb-run -a -n $((100 + $$ % 4000)) -s "-screen 0 1600x1000x24" "$@"
