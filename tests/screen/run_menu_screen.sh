#!/usr/bin/env bash
# Runs the menu check on a virtual display of its own and passes on its result.
#
# Usage: run_menu_screen.sh <korbix_menu_screen> <work folder>
set -uo pipefail

program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# A display of our own, away from :0, where programs without DISPLAY would connect.
start_xvfb() {
    local n
    for _ in $(seq 20); do
        n=$((100 + RANDOM % 800))
        [[ -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1600x1100x24 -nolisten tcp 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                sleep 0.2
                kill -0 "$xvfb_pid" 2>/dev/null && { export DISPLAY=:$n; return 0; }
                break
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=
    done
    return 1
}
start_xvfb || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
unset XAUTHORITY
echo "display $DISPLAY"

timeout 90 "$program" "$work" >"$work/menus.log" 2>"$work/menus.err"
result=$?
cat "$work/menus.log"
((result == 0)) || { echo "menu check failed ($result)"; tail -20 "$work/menus.err"; }
exit $result
