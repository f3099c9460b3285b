#!/bin/bash
# A long day of a Windows window under Wine, its handles and GDI and USER objects counted by
# tests/uidriver after each repair; the table is printed, and the run fails when a count grows.
# Where Wine gives no count (GetProcessHandleCount answers 0, GetGuiResources is not
# implemented), the driver reads the nearest one it gives and names it above the table.
#  - the main window (default): REPAIRS repairs (default 20) in one session of
#    RepairVELDLoader.exe against a simulated bench whose boards come one after the other on
#    the same COM port, every second one failing after the key prompt; every key prompt and
#    outcome box answered; flat from the first repair on;
#  - the bench window (--bench): REPAIRS boards (default 100) in one session of
#    RepairVELDBench.exe on one COM port, each on an adapter plugged in again, every second
#    one failing, the prompts answered at once (/yes); flat from the middle of the day on.
#   scripts/check/wine-long-day.sh [--bench] [win64|win32] [REPAIRS]
# These are the "long-day" and "bench-day" parts of scripts/wine/test-wine.sh, which play 5.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

part=long-day
repairs=20
if [ "${1:-}" = --bench ]; then
    part=bench-day
    repairs=100
    shift
fi
build=win64
case ${1:-} in win64 | win32)
    build=$1
    shift
    ;;
esac
repairs=${1:-$repairs}
case $repairs in '' | *[!0-9]* | 0)
    echo "usage: wine-long-day.sh [--bench] [win64|win32] [REPAIRS]" >&2
    exit 2
    ;;
esac
REPAIRVELD_WINE_PARTS=$part REPAIRVELD_LONG_DAY_REPAIRS=$repairs exec "$here/../wine/test-wine.sh" "$build"
