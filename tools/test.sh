#!/usr/bin/env bash
# Builds and runs every test: the Release tests (host-level included), the same tests under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer, the Windows build's
# tests under Wine, and a short run of every fuzz target. Tests never see the real HOME.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

tools/packages.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths below the checkout are hashed relative to it, so a clone in another folder (as CI makes)
# still finds what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
export HOME=$(mktemp -d /tmp/korbix-ci-home-XXXXXX)
trap 'rm -rf "$HOME"' EXIT

step() { echo; echo "=== $*"; }

step "Release build and tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORBIX_BUILD_PLUGINS=OFF \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKORBIX_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$root/tests/sanitizers/lsan.supp" \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

step "ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORBIX_BUILD_PLUGINS=OFF \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKORBIX_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/sanitizers/tsan.supp" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs"

step "Windows: cross-build, DLL imports, tests under Wine"
windows_start=$SECONDS
tools/test-windows.sh
echo "Windows stage: $((SECONDS - windows_start)) s"

step "Fuzz targets"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORBIX_BUILD_PLUGINS=OFF \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKORBIX_SANITIZE=address,undefined -DKORBIX_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
shopt -s nullglob
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
    [[ -x $fuzzer ]] || continue
    name=$(basename "$fuzzer")
    corpus="tests/fuzz/corpus/$name"
    mkdir -p "build/fuzz/corpus/$name"
    log="build/fuzz/$name.log"
    echo "--- $name"
    # Thirty seconds each, however fast the target: a faster target tries more inputs, not fewer
    # seconds. A finding prints the whole report and keeps its input beside the log; a clean run
    # two lines.
    if ! "$fuzzer" -max_total_time=30 -print_final_stats=0 -artifact_prefix="build/fuzz/$name-" \
        "build/fuzz/corpus/$name" $( [[ -d $corpus ]] && echo "$corpus" ) >"$log" 2>&1; then
        cat "$log"
        echo "$name failed"
        exit 1
    fi
    tail -2 "$log"
done
