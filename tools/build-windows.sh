#!/usr/bin/env bash
# Cross-builds both plug-ins for 64-bit Windows with MinGW-w64, on this Debian machine.
#
#   tools/build-windows.sh            the two bundles, in build/windows/VST3
#   tools/build-windows.sh --tests    also the test programs that tools/test.sh runs under Wine
#
# The framework's image libraries for Windows (libpng, libjpeg) and GoogleTest are built once from
# Debian's own source packages and kept in build/win-deps. Every DLL is linked statically: it
# imports nothing but Windows system DLLs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${KORBIX_JOBS:-$(nproc)}

with_tests=OFF
[[ ${1:-} == --tests ]] && with_tests=ON

tools/packages.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine dpkg-dev

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps=$root/build/win-deps
prefix=$deps/prefix
mkdir -p "$deps/src" "$prefix"

# --- Debian's source packages, fetched through a private apt state (the system's is not touched).
fetch_source() {
    local package=$1 apt=$deps/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    cat >"$apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
    local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
                -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                -o APT::Sandbox::User=root -o DPkg::Lock::Timeout=120)
    [[ -n $(ls "$apt/lists" 2>/dev/null | grep -v partial) ]] || apt-get "${opts[@]}" update -qq
    # The newest source (security updates included); the point release's when the archive
    # cannot serve that one.
    (cd "$deps/src" && { apt-get "${opts[@]}" source --download-only -qq "$package" 2>/dev/null ||
                         apt-get "${opts[@]}" source --download-only -qq "$package/bookworm"; })
}

# Unpacks (with Debian's patches) the newest downloaded source of a package into src/<name>.
unpack_source() {
    local package=$1 name=$2 dsc
    dsc=$(ls "$deps/src/${package}"_*.dsc 2>/dev/null | sort -V | tail -1 || true)
    if [[ -z $dsc ]]; then
        fetch_source "$package"
        dsc=$(ls "$deps/src/${package}"_*.dsc | sort -V | tail -1)
    fi
    rm -rf "$deps/src/$name"
    dpkg-source --no-check -x "$dsc" "$deps/src/$name" >/dev/null
}

cross_cmake() {
    local source=$1 build=$2; shift 2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DKORBIX_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -Wno-dev "$@" >/dev/null
    cmake --build "$build" -j "$jobs" >/dev/null
    cmake --install "$build" >/dev/null
}

if [[ ! -f $prefix/.libjpeg.done ]]; then
    echo "Building libjpeg for Windows from Debian's source"
    unpack_source libjpeg-turbo libjpeg
    cross_cmake "$deps/src/libjpeg" "$deps/build/libjpeg" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # The framework compiles the library's internals (JPEG_INTERNALS) and needs their header.
    cp "$deps/src/libjpeg/jpegint.h" "$prefix/include/"
    # The Windows jconfig.h leaves out its boolean typedef once <windows.h> was read; the framework
    # includes it after <windows.h>, so the typedef must always be there.
    sed -i 's|^#ifndef __RPCNDR_H__.*$|#if 1  /* always: the framework reads <windows.h> first */|' \
        "$prefix/include/jconfig.h"
    grep -q '^#if 1  /\* always' "$prefix/include/jconfig.h"
    touch "$prefix/.libjpeg.done"
fi

if [[ ! -f $prefix/.libpng.done ]]; then
    echo "Building libpng for Windows from Debian's source"
    unpack_source libpng1.6 libpng
    cross_cmake "$deps/src/libpng" "$deps/build/libpng" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON
    touch "$prefix/.libpng.done"
fi

if [[ $with_tests == ON && ! -f $prefix/.googletest.done ]]; then
    echo "Building GoogleTest for Windows from Debian's source"
    cross_cmake /usr/src/googletest "$deps/build/googletest" -Dgtest_disable_pthreads=ON
    touch "$prefix/.googletest.done"
fi

# --- The plug-ins (and the tests), one build folder.
build=$root/build/windows
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKORBIX_WINDOWS_DEPS="$prefix" \
      -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 -DCMAKE_BUILD_TYPE=Release \
      -DKORBIX_BUILD_TESTS=$with_tests -DKORBIX_INSTALL_TO_USER=OFF >/dev/null

targets=(KorbixInstrument_VST3 KorbixControl_VST3)
[[ $with_tests == ON ]] && targets+=(korbix_model_tests korbix_core_tests korbix_host_tests)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

out=$build/VST3
rm -rf "$out"
mkdir -p "$out"
for plugin in KorbixInstrument KorbixControl; do
    cp -a "$build/${plugin}_artefacts/Release/VST3/"*.vst3 "$out/"
done

echo "Windows bundles (copy both into C:\\Program Files\\Common Files\\VST3):"
ls -d "$out"/*.vst3
