#!/usr/bin/env bash
# A pulled cable: the simulated board hangs up in each of the three segments, and once its
# pseudo-terminal is taken away outright (the board killed); repairveld must end within a
# second of it (the check allows two, for busy machines), keep the run's own texts in the
# log ("Timeout error", then "Закрыли порт"), record the adapter as gone and tell the
# operator on standard error that the adapter was disconnected.
# Usage: pulled_cable_e2e.sh REPAIRVELD BOARDSIM MAKE_IMAGE
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3

work=$(mktemp -d /tmp/repairveld-pulled.XXXXXX)
board_pid=
cleanup() {
    [ -n "$board_pid" ] && kill -9 "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

"$make_image" --sizes 6000,30000,12000 "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }

now() { date +%s.%N; }

# pull NAME HOW: runs repairveld against a paced board that goes away as HOW says
# (boardsim options, or "kill" to take the board away 2 s into the run).
pull() {
    local name=$1 how=$2 options=()
    [ "$how" = kill ] || read -r -a options <<<"$how"
    rm -f "$work/board" "$work/records.jsonl"
    "$boardsim" --paced --link "$work/board" --timeout 30 "${options[@]}" >/dev/null \
        2>"$work/board.log" &
    board_pid=$!
    while [ ! -L "$work/board" ]; do sleep 0.05; done
    "$repairveld" --port "$work/board" --image "$work/image_repair.bin" --yes \
        --record "$work/records.jsonl" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
    local run_pid=$! gone_at ended_at status=0
    if [ "$how" = kill ]; then
        sleep 2
        kill -9 "$board_pid"
    fi
    wait "$board_pid" 2>/dev/null
    gone_at=$(now)
    board_pid=
    wait "$run_pid" || status=$?
    ended_at=$(now)
    check "$name: exit status 1" [ "$status" -eq 1 ]
    # The run's waits give up within about half a second of a gone device; the margin is the
    # machine's.
    echo "  $name: the run ended $(python3 -c "print('%.2f' % ($ended_at - $gone_at))") s after"
    check "$name: ended soon after the adapter went" \
        python3 -c "import sys; sys.exit(0 if $ended_at - $gone_at < 2.0 else 1)"
    check "$name: the run's own texts end the log" \
        bash -c "tail -n 2 '$work/out.txt' | tr '\n' '|' | grep -qx 'Timeout error|Закрыли порт|'"
    check "$name: the operator is told the adapter was disconnected" \
        grep -q "Адаптер отключён" "$work/err.txt"
    check "$name: the record says the adapter went" python3 -c "
import json, sys
record = json.loads(open('$work/records.jsonl').read())
sys.exit(0 if record['adapter_gone'] is True and record['outcome'] == 'failed' else 1)"
}

pull "hung up in segment 1" "--hangup-in-segment 1"
pull "hung up in segment 2" "--hangup-in-segment 2"
pull "hung up in segment 3" "--hangup-in-segment 3"
pull "board taken away" kill

# A board that merely falls silent is no pulled adapter.
rm -f "$work/board"
"$boardsim" --link "$work/board" --timeout 30 --silent-at 6 >/dev/null 2>"$work/board.log" &
board_pid=$!
while [ ! -L "$work/board" ]; do sleep 0.05; done
"$repairveld" --port "$work/board" --image "$work/image_repair.bin" --yes \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null
check "silent board: not told as a pulled adapter" bash -c "! grep -q 'Адаптер' '$work/err.txt'"

checks_end "pulled cable"
