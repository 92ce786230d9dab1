#!/bin/sh
# Validates one plug-in library with pluginval at the given strictness and random seed, with the scripts of the
# developer source tree. Exits 77, which the test counts as skipped, when pluginval is not on this machine.
# Usage: run_pluginval.sh <pluginval> <plug-in library> <strictness> <seed>
pluginval=$1
plugin=$2
strictness=$3
seed=$4
if [ ! -x "$pluginval" ]; then
    echo "pluginval not found at '$pluginval': skipped"
    exit 77
fi
# On a display of its own: the validator opens editor windows, which on a shared display could cover the windows
# that other tests capture.
display=""
if command -v xvfb-run >/dev/null 2>&1; then
    display="xvfb-run -a"
fi
ORX_LOAD_FROM_BUILD_DIRECTORY=1 exec $display "$pluginval" --strictness-level "$strictness" --timeout-ms 600000 \
    --random-seed "$seed" --validate "$plugin"
