#!/bin/bash
# A long day of the bench window under Wine: BOARDS boards (default 100) in one session of
# RepairVELDBench.exe on one COM port, each on an adapter plugged in again, every second one
# failing, the key prompts answered at once (/yes). tests/uidriver waits for each board in
# the totals and counts the program's handles and its GDI and USER objects after each; the
# table is printed, and the run fails when a count grows from the first board on.
#   scripts/wine-bench-long-day.sh [win64|win32] [BOARDS]
# This is the "bench-day" part of scripts/test-wine.sh, which runs 5 boards.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

build=win64
case ${1:-} in win64 | win32)
    build=$1
    shift
    ;;
esac
boards=${1:-100}
case $boards in '' | *[!0-9]* | 0)
    echo "usage: wine-bench-long-day.sh [win64|win32] [BOARDS]" >&2
    exit 2
    ;;
esac
REPAIRVELD_WINE_PARTS=bench-day REPAIRVELD_LONG_DAY_REPAIRS=$boards exec "$here/test-wine.sh" "$build"
