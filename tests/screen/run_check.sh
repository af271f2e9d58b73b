#!/usr/bin/env bash
# Runs a real-window check program on a virtual display of its own and passes on its result: the
# program prints one "ok:" or "FAIL:" line per check and exits with the number of failures.
# Whatever it saves (screenshots) stays in the work folder.
#
# Usage: run_check.sh <seconds at most> <program> <work folder>
set -uo pipefail

limit=$1
program=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

for tool in xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb "$work" || exit 1

# Below the test's own time-out, so that a hung check still shows how far it came.
timeout "$limit" "$program" "$work" >"$work/check.log" 2>"$work/check.err"
result=$?
cat "$work/check.log"
((result == 0)) || { echo "$(basename "$program") failed ($result)"; tail -20 "$work/check.err"; }
exit $result
