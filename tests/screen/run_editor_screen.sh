#!/usr/bin/env bash
# Runs the whole-editor check on a virtual display of its own and passes on its result; the
# screenshots stay in the work folder.
#
# Usage: run_editor_screen.sh <korbix_editor_screen> <work folder>
set -uo pipefail

program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

for tool in xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb "$work" || exit 1

timeout 150 "$program" "$work" >"$work/editor.log" 2>"$work/editor.err"
result=$?
cat "$work/editor.log"
((result == 0)) || { echo "editor check failed ($result)"; tail -20 "$work/editor.err"; }
exit $result
