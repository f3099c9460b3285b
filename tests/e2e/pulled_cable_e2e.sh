#!/usr/bin/env bash
# A pulled cable: the simulated board hangs up in each of the three segments, and once its
# pseudo-terminal is taken away outright (the board killed); repairveld must end within a
# second of it (the check allows two, for busy machines), keep the run's own texts in the
# log ("Timeout error", then "Закрыли порт"), record the adapter as gone, with the bytes sent
# within the segment the line went in, and tell the operator on standard error that the
# adapter was disconnected; with --json the stream tells it too. A board that merely falls
# silent is no pulled adapter.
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

# start_board [BOARDSIM OPTIONS...]: a board on $work/board; its own limits end it.
start_board() {
    rm -f "$work/board" "$work/records.jsonl"
    "$boardsim" --link "$work/board" --timeout 30 --open-timeout 30 "$@" >/dev/null \
        2>"$work/board.log" &
    board_pid=$!
    within 10 test -L "$work/board" || { fail "the board did not start: $(cat "$work/board.log")"; return 1; }
}

# start_run [REPAIRVELD OPTIONS...]: repairveld on the board in the background, recorded.
start_run() {
    "$repairveld" --port "$work/board" --image "$work/image_repair.bin" --yes \
        --record "$work/records.jsonl" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
    run_pid=$!
}

# the_log [--json]: the run's log, from standard output or from its log events.
the_log() {
    if [ "${1:-}" != --json ]; then
        cat "$work/out.txt"
        return
    fi
    python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    event = json.loads(line)
    if event["event"] == "log":
        print(event["text"])' "$work/out.txt"
}

# the_record PYTHON-CONDITION: holds for the run's record, `record`.
the_record() {
    python3 -c "
import json, sys
record = json.loads(open('$work/records.jsonl').read())
sys.exit(0 if $1 else 1)"
}

# Image bytes before each segment and after the last, as the record's bytes_sent counts them.
segment_starts=(0 6000 36000 48000)

# pull NAME HOW [REPAIRVELD OPTIONS...]: runs repairveld against a paced board that goes away
# as HOW says: a segment number to hang up in the middle of, or "kill" to take the board away
# 2 s into the run.
pull() {
    local name=$1 how=$2 options=()
    shift 2
    [ "$how" = kill ] || options=(--hangup-in-segment "$how")
    start_board --paced "${options[@]}" || return
    start_run "$@"
    local gone_at ended_at status=0 board=0
    if [ "$how" = kill ]; then
        sleep 2
        kill -9 "$board_pid"
    fi
    wait "$board_pid" 2>/dev/null || board=$?
    gone_at=$(now)
    board_pid=
    ended_within 30 "$run_pid" || status=$?
    ended_at=$(now)
    check "$name: exit status 1" [ "$status" -eq 1 ]
    # The run's waits give up within about half a second of a gone device; the margin is the
    # machine's.
    echo "  $name: the run ended $(python3 -c "print('%.2f' % ($ended_at - $gone_at))") s after"
    check "$name: ended soon after the adapter went" \
        python3 -c "import sys; sys.exit(0 if $ended_at - $gone_at < 2.0 else 1)"
    check "$name: the run's own texts end the log" \
        [ "$(the_log "$@" | tail -n 2 | tr '\n' '|')" == "Timeout error|Закрыли порт|" ]
    check "$name: the operator is told the adapter was disconnected" \
        grep -q "Адаптер отключён" "$work/err.txt"
    check "$name: the record says the adapter went" \
        the_record "record['adapter_gone'] is True and record['outcome'] == 'failed'"
    [ "$how" = kill ] && return
    # The host's writes run ahead of the paced board by what the pseudo-terminal holds, but
    # not past the segment the board hung up in.
    local first=${segment_starts[$((how - 1))]} last=${segment_starts[$how]}
    check "$name: the record's bytes sent lie in segment $how" \
        the_record "$first < record['bytes_sent'] <= $last"
    check "$name: the board hung up as asked" [ "$board" -eq 3 ]
}

pull "hung up in segment 1" 1
pull "hung up in segment 2" 2
pull "hung up in segment 3" 3
pull "board taken away" kill

# The --json stream tells the pulled adapter once, before the run's failure, and its end
# carries the record.
pull "hung up in segment 1, events" 1 --json
check "events: the adapter gone, then the failure and the record" python3 - "$work/out.txt" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
gone = [i for i, e in enumerate(events) if e["event"] == "adapter_gone"]
failure = [i for i, e in enumerate(events) if e == {"event": "log", "text": "Timeout error"}]
sys.exit(0 if len(gone) == 1 and events[gone[0]] == {"event": "adapter_gone"} and
         failure and gone[0] < failure[0] and events[-1]["event"] == "end" and
         events[-1]["record"]["adapter_gone"] is True else 1)
PY

# A board that merely falls silent is no pulled adapter.
start_board --silent-at 6 || exit 1
start_run
status=0
ended_within 30 "$run_pid" || status=$?
board=0
wait "$board_pid" || board=$?
board_pid=
check "silent board: exit status 1" [ "$status" -eq 1 ]
check "silent board: the timeout ends the log" \
    [ "$(tail -n 3 "$work/out.txt" | tr '\n' '|')" == "Found 'o'|Timeout error|Закрыли порт|" ]
check "silent board: not told as a pulled adapter" bash -c "! grep -q 'Адаптер' '$work/err.txt'"
check "silent board: the record says the adapter stayed" \
    the_record "record['adapter_gone'] is False and record['outcome'] == 'failed'"
check "silent board: the board saw the host give up" [ "$board" -eq 3 ]

checks_end "pulled cable"
