#!/bin/sh
# Runs Steinberg's VST 3 validator over one bundle with the scripts of the developer source tree; passes when it
# reports no failed test. Exits 77, which the test counts as skipped, when the validator is not on this machine.
# Usage: run_vst3_validator.sh <validator> <bundle> [validator options...]
validator=$1
bundle=$2
shift 2
if [ ! -x "$validator" ]; then
    echo "VST 3 validator not found at '$validator': skipped"
    exit 77
fi
ORX_LOAD_FROM_BUILD_DIRECTORY=1 "$validator" "$@" "$bundle" > validator.log.$$ 2>&1
status=$?
grep -E "^(Result|Error|.*\[Failed\])" validator.log.$$ | head -40
tail -1 validator.log.$$
if [ $status -ne 0 ] || ! grep -q " 0 tests failed" validator.log.$$; then
    cat validator.log.$$ | grep -B5 "Failed\]" | head -80
    rm -f validator.log.$$
    exit 1
fi
rm -f validator.log.$$
