#!/bin/bash
# A long day of the Windows program under Wine: REPAIRS repairs (default 20) in one session of
# RepairVELDLoader.exe against a simulated bench whose boards come one after the other on the
# same COM port, every second one failing after the key prompt. tests/uidriver answers every
# key prompt and outcome box and counts the program's handles and its GDI and USER objects
# after each repair; the table is printed, and the run fails when a count grows from the first
# repair on. Where Wine gives no count (GetProcessHandleCount answers 0, GetGuiResources is not
# implemented), the driver reads the nearest one it gives and names it above the table.
#   scripts/wine-long-day.sh [win64|win32] [REPAIRS]
# This is the "long-day" part of scripts/test-wine.sh, which runs 5 repairs.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

build=win64
case ${1:-} in win64 | win32)
    build=$1
    shift
    ;;
esac
repairs=${1:-20}
case $repairs in '' | *[!0-9]* | 0)
    echo "usage: wine-long-day.sh [win64|win32] [REPAIRS]" >&2
    exit 2
    ;;
esac
REPAIRVELD_WINE_PARTS=long-day REPAIRVELD_LONG_DAY_REPAIRS=$repairs exec "$here/test-wine.sh" "$build"
