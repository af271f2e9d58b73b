#!/usr/bin/env bash
# Fresh machine to installed plug-ins: packages, a Release build of both bundles, ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORBIX_BUILD_TESTS=OFF -DKORBIX_INSTALL_TO_USER=ON
cmake --build build/release --target KorbixInstrument_VST3 KorbixControl_VST3

echo "Installed:"
ls -d "$HOME/.vst3/Stelvar Korbix.vst3" "$HOME/.vst3/Stelvar Korbix Control.vst3"
