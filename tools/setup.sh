#!/usr/bin/env bash
# Fresh machine to installed plug-ins: packages, a Release build of both bundles, ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

# Under sudo the build folder would belong to root and the bundles would go into root's ~/.vst3,
# where the user's host never looks. The package step asks for sudo by itself.
if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root ]]; then
    echo "Run tools/setup.sh as yourself, without sudo: it asks for sudo only to install the packages." >&2
    exit 1
fi

tools/packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORBIX_BUILD_TESTS=OFF -DKORBIX_INSTALL_TO_USER=ON
cmake --build build/release --target KorbixInstrument_VST3 KorbixControl_VST3

echo "Installed:"
ls -d "$HOME/.vst3/Stelvar Korbix.vst3" "$HOME/.vst3/Stelvar Korbix Control.vst3"
