#!/usr/bin/env bash
# Builds the release packages into build/release/, each by its build's `package` target: the
# Debian package of the Linux build (repairveld_<version>_amd64.deb) and the operator's zip
# of the 32-bit Windows build (RepairVELDLoader-<version>-win32.zip), with their SHA-256 sums.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh

jobs=${JOBS:-2}
out=build/release
rm -rf "$out"
mkdir -p "$out"
for preset in linux win32; do
    # Packages of an earlier version must not end up beside the new ones.
    rm -f build/"$preset"/*.deb build/"$preset"/*.zip build/"$preset"/*.sha256
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" --target package >"build/$preset-package.log" 2>&1 ||
        { tail -n 40 "build/$preset-package.log"; exit 1; }
done
cp build/linux/*.deb build/linux/*.deb.sha256 build/win32/*.zip build/win32/*.zip.sha256 "$out"/
ls -l "$out"
