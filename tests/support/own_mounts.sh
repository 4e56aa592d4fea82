#!/bin/sh
# Runs the command in a mount namespace of its own, so that what it mounts reaches nothing outside
# and goes with it however it ends; where only the superuser may make one, inside a user namespace
# of its own too, where the command keeps its ids and may mount. Where the system allows neither,
# the command runs as it is, and what needs a mount of its own skips.
for own in "--mount --propagation private" \
           "--user --map-current-user --keep-caps --mount --propagation private"; do
    # The options are words of their own.
    if unshare $own true 2>/dev/null; then
        exec unshare $own "$@"
    fi
done
exec "$@"
