#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian 12 machine (run as root). Packages that
# are already there are not installed again; the package lists are refreshed first.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config        # native builds
    googletest                              # GoogleTest sources, built by every preset
    clang libclang-rt-14-dev                # libFuzzer and its sanitizers
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64   # the Windows builds
    wine wine64 xvfb x11-utils              # the Windows builds' tests
    debootstrap                             # the i386 root of the 32-bit build's tests
    imagemagick                             # screenshots of the window
    socat                                   # linked pseudo-terminals for the port tests
    python3                                 # the icon generator and small test scripts
    clang-format
    nlohmann-json3-dev                      # JSON for records, events and --list --json
    nettle-dev                              # SHA-256 of the repair image (libnettle8)
    libncurses-dev                          # terminfo: the terminal's capabilities
    tmux                                    # the terminal display read back as a person sees it
    dpkg-dev file debootstrap               # the Debian package: dependencies, a clean root
    groff-base man-db                       # the manual pages' checks (groff, lexgrog)
    chromium chromium-driver                # the report's page in a real browser, headless
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing[@]} -gt 0 ]; then
        echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
        exit 1
    fi
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
