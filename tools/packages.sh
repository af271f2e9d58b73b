#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (idempotent). Extra package names
# given as arguments are installed too (tools/build-windows.sh passes the Windows tool chain).
set -euo pipefail

packages=(
    juce-modules-source cmake ninja-build pkg-config g++ ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth xdotool x11-utils fonts-liberation2 imagemagick
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        # A machine installed with a root password has no sudo: say what to do instead of failing
        # on "sudo: command not found".
        if ! command -v sudo >/dev/null 2>&1; then
            here=$(cd "$(dirname "$0")" && pwd)
            {
                echo "Installing the packages needs root, and sudo is not installed. Either:"
                echo "  - install them as root once, then run your command again as yourself (not as root):"
                echo "        su -c '$here/packages.sh $*'"
                echo "  - or install sudo as root and let yourself use it (then log out and in again):"
                echo "        su -c 'apt-get install sudo && adduser $(id -un) sudo'"
                echo "Missing: ${missing[*]}"
            } >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=120 update -qq
    # Through env: sudo clears the caller's environment, so a variable set before it would not
    # reach apt-get.
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 \
        install -y -qq --no-install-recommends "${missing[@]}"
fi
