#!/usr/bin/env bash
# The Windows stage of tools/test.sh: cross-builds both plug-ins and the model, core and host-level
# test programs, checks that each DLL imports only Windows system DLLs, and runs the tests under
# wine64 in a private, temporary Wine prefix on a virtual display of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

tools/build-windows.sh --tests
build=$root/build/windows

work=$(mktemp -d /tmp/korbix-wine-XXXXXX)
source tests/screen/xvfb.sh
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Wine links the profile's Desktop and Documents to HOME: that is a temporary folder too.
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DESKTOP_DIR XDG_DOCUMENTS_DIR
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winealsa.drv=d;winemenubuilder.exe=d"
# The Windows test mains run only in a profile made for them; this prefix is one.
export KORBIX_TEST_PROFILE_IS_TEMPORARY=1

echo "--- starting the Wine prefix"
wine wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
wineserver -w

# Static linking: a DLL that needs the compiler's run-time or another library beside it would not
# load in a host. Whatever Windows itself provides is in the prefix's system folder.
echo "--- DLL imports"
system32=$WINEPREFIX/drive_c/windows/system32
for dll in "$build"/VST3/*.vst3/Contents/x86_64-win/*.vst3; do
    imports=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print $3 }' | sort -f)
    echo "$(basename "$dll") ($(du -h "$dll" | cut -f1)): $(echo $imports)"
    for name in $imports; do
        if [[ -z $(find "$system32" -maxdepth 1 -iname "$name" -print -quit) ]]; then
            echo "$(basename "$dll") imports $name, which is not a Windows system DLL"
            exit 1
        fi
    done
done

start_xvfb "$work"
export DISPLAY

failed=0
for area in model core host; do
    program=$build/tests/korbix_${area}_tests.exe
    echo "--- $area (Wine)"
    if ! timeout 900 wine "$program" --gtest_brief=1 >"$work/$area.log" 2>&1; then
        cat "$work/$area.log"
        echo "$area tests failed under Wine"
        failed=1
    else
        tail -3 "$work/$area.log"
    fi
done
wineserver -w
exit $failed
