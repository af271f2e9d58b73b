#!/usr/bin/env bash
# Runs the menu check on a virtual display of its own and passes on its result.
#
# Usage: run_menu_screen.sh <korbix_menu_screen> <work folder>
set -uo pipefail

program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb "$work" || exit 1

timeout 90 "$program" "$work" >"$work/menus.log" 2>"$work/menus.err"
result=$?
cat "$work/menus.log"
((result == 0)) || { echo "menu check failed ($result)"; tail -20 "$work/menus.err"; }
exit $result
