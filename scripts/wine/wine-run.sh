#!/bin/bash
# Runs one Windows test program under Wine: the cross-compiling emulator of the Windows builds
# (cmake/mingw-*.cmake), so that `ctest --preset win64` and `ctest --preset win32` run the
# cross-built suites; the win32 build's programs run under the 32-bit Wine of the i386 root.
#   wine-run.sh [--build win64|win32] PROGRAM.exe [ARGUMENTS...]
# The prefix is the one of the build folder that holds the program (wine-env.sh); the exit
# status is the program's. Programs of one prefix run one at a time. Without DISPLAY the
# program gets an Xvfb display of its own, and Wine is stopped with it at the end.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine/wine-env.sh
. "$here/wine-env.sh"

build=win64
if [ "${1:-}" = --build ]; then
    build=${2:-}
    shift 2
fi
[ $# -ge 1 ] || wine_env_die "usage: wine-run.sh [--build win64|win32] PROGRAM.exe [ARGUMENTS...]"
wine_env_use_build "$build"
wine_hide_system_serial_ports "${BASH_SOURCE[0]}" --build "$build" "$@"

build_dir=$(cd "$(dirname "$1")" && pwd)
while [ "$build_dir" != / ] && [ ! -f "$build_dir/CMakeCache.txt" ]; do
    build_dir=$(dirname "$build_dir")
done
[ -f "$build_dir/CMakeCache.txt" ] || wine_env_die "$1 is not inside a CMake build folder"

wine_env_setup "$build_dir"
# ctest -j would otherwise put two programs on one Wine desktop with different displays.
exec 8>"$WINEPREFIX.run.lock"
flock -w 3600 8 || wine_env_die "time-out waiting for the other Wine programs of $WINEPREFIX"
if [ -z "${DISPLAY:-}" ]; then
    wine_start_xvfb
    trap wine_env_cleanup EXIT
fi

# The Wine processes that the program starts on the side (services, the desktop) outlive it
# and keep what it had as standard output; ctest would wait for them on its pipe. So the
# program writes into files, passed on once it has ended.
output=$(mktemp)
errors=$(mktemp)
# Wine's side processes must not inherit the lock either.
wine_exec "$@" >"$output" 2>"$errors" 8>&-
status=$?
cat "$output"
cat "$errors" >&2
rm -f "$output" "$errors"
exit $status
