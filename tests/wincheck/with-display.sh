#!/bin/bash
# Runs a Windows test program that opens windows under Wine (scripts/wine-run.sh), on a
# virtual X display of its own when no display is set.
#   with-display.sh PROGRAM.exe [ARGUMENTS...]
set -u

scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$scripts/wine-env.sh"

wine_start_xvfb
"$scripts/wine-run.sh" "$@"
status=$?
if [ -n "$WINE_ENV_XVFB_PID" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null
fi
exit $status
