# Sourced by the screen tests' scripts: a virtual display of the test's own.
#   start_xvfb <work folder>   starts Xvfb on a free display, exports DISPLAY, sets xvfb_pid
#   stop_xvfb                  ends it (safe to call twice)

xvfb_pid=

# A display of our own, away from :0, where programs without DISPLAY would connect.
start_xvfb() {
    local work=$1 n
    for _ in $(seq 20); do
        n=$((100 + RANDOM % 800))
        [[ -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1600x1100x24 -nolisten tcp 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                # Still ours: a server that lost the display number to another has ended by now.
                sleep 0.2
                if kill -0 "$xvfb_pid" 2>/dev/null; then
                    export DISPLAY=:$n
                    unset XAUTHORITY
                    echo "display $DISPLAY"
                    return 0
                fi
                break
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=
    done
    echo "Xvfb did not start"
    cat "$work/xvfb.log"
    return 1
}

stop_xvfb() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}
