#!/bin/bash
# Checks that the three programs of the Windows zip start as the operator receives them, under
# the 32-bit Wine that runs the win32 build's tests: the zip is unpacked into a folder of the
# win32 build; `repairveld.exe --version` must print the project's version, RepairVELDLoader.exe
# must open its main window with its port list and end when tests/uidriver presses Escape, and
# RepairVELDBench.exe must open its window on a port and end with exit code 0 at Escape.
#   scripts/check/check-win32-zip-starts.sh RepairVELDLoader-VERSION-win32.zip [WIN32_BUILD_DIR]
# WIN32_BUILD_DIR (default build/win32) must hold a built tests/uidriver/uidriver.exe; the
# programs run through scripts/wine/wine-run.sh --build win32.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: check-win32-zip-starts.sh ZIP [WIN32_BUILD_DIR]" >&2; exit 2; }
zip=$(realpath "$1")
win_build=$(realpath -m "${2:-$root/build/win32}")
unpacked=$win_build/zip-start

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -f "$zip" ] || { echo "FAIL: no zip $zip"; exit 1; }
[ -f "$win_build/tests/uidriver/uidriver.exe" ] ||
    { echo "FAIL: $win_build/tests/uidriver/uidriver.exe is not built"; exit 1; }
rm -rf "$unpacked"
mkdir -p "$unpacked"
python3 -m zipfile -e "$zip" "$unpacked" || { echo "FAIL: cannot unpack $zip"; exit 1; }
folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$folder" ] && [ -f "$folder/repairveld.exe" ] && [ -f "$folder/RepairVELDLoader.exe" ] &&
    [ -f "$folder/RepairVELDBench.exe" ] ||
    { echo "FAIL: the zip holds no folder with the three programs"; exit 1; }

version=$(sed -nE 's/^project\(RepairVELDLoader VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
output=$("$root/scripts/wine/wine-run.sh" --build win32 "$folder/repairveld.exe" --version 2>&1)
status=$?
echo "repairveld.exe --version: $(echo "$output" | tr -d '\r' | head -n 1) (exit status $status)"
[ "$status" = 0 ] || fail "repairveld.exe --version: exit status $status"
echo "$output" | tr -d '\r' | grep -qx "repairveld $version" ||
    fail "repairveld.exe --version does not print \"repairveld $version\": $output"

# The driver is a test tool, not part of the zip: it runs beside the programs.
cp "$win_build/tests/uidriver/uidriver.exe" "$unpacked/"
app=$(cd "$folder" && pwd)/RepairVELDLoader.exe
"$root/scripts/wine/wine-run.sh" --build win32 "$unpacked/uidriver.exe" --app "Z:${app//\//\\}" \
    --start-and-close >"$unpacked/driver.txt" 2>&1
status=$?
grep -v '^ok ' "$unpacked/driver.txt"
[ "$status" = 0 ] || fail "RepairVELDLoader.exe from the zip: uidriver ended with $status"

bench=$(cd "$folder" && pwd)/RepairVELDBench.exe
"$root/scripts/wine/wine-run.sh" --build win32 "$unpacked/uidriver.exe" --app "Z:${bench//\//\\}" \
    --bench COM1 --records "Z:${unpacked//\//\\}\\records.jsonl" --start-and-close \
    >"$unpacked/bench-driver.txt" 2>&1
status=$?
grep -v '^ok ' "$unpacked/bench-driver.txt"
[ "$status" = 0 ] || fail "RepairVELDBench.exe from the zip: uidriver ended with $status"

if [ "$failures" -eq 0 ]; then
    echo "the three programs of $(basename "$zip") start under the win32 build's Wine"
    exit 0
fi
exit 1
