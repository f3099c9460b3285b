#!/usr/bin/env bash
# A long day at the bench in one station process: RUNS boards in a row (default 500) against
# the unpaced simulated board, every second one failing (a wrong byte at its third prompt),
# each board on a replugged adapter as when boards are swapped quickly. After every EVERY
# runs (default a hundred) the station's open descriptors, threads and resident memory are
# read from /proc; they must stay flat: no more descriptors or threads than at the first
# reading, and resident memory within 2 MB of it. Every run must be recorded with the
# outcome its board was made to give, the station must end with exit status 1 (half the
# boards fail), the boards must have seen the host they expected, and neither program may
# report a sanitizer's finding or a runtime error.
#   scripts/check/long-day.sh [RUNS [EVERY]]     (RUNS a multiple of EVERY)
# BUILD_DIR picks the build (default build/linux; build/linux-asan and build/linux-tsan run
# the same day under the sanitizers, whose allocators keep freed memory for a while: there
# LONG_DAY_MEMORY=off leaves resident memory to the leak checker). A sanitizer's finding
# ends a program with exit status 66, as in the tests, unless its options say otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/e2e/e2e_checks.sh
export ASAN_OPTIONS=exitcode=66:${ASAN_OPTIONS:-} UBSAN_OPTIONS=exitcode=66:${UBSAN_OPTIONS:-}
export TSAN_OPTIONS=exitcode=66:${TSAN_OPTIONS:-}

runs=${1:-500}
every=${2:-100}
build=${BUILD_DIR:-build/linux}
if [ -z "${BUILD_DIR:-}" ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux -j 2 --target repairveld boardsim make_image >/dev/null
fi

work=$(mktemp -d /tmp/repairveld-long-day.XXXXXX)
board_pid=
station_pid=
cleanup() {
    [ -n "$station_pid" ] && kill -9 "$station_pid" 2>/dev/null
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/make_image/make_image" --sizes 2500,30000,12345 "$work/image_repair.bin" >/dev/null
# The station arms until Ctrl-C, so that it still runs at the last reading; the board one
# more than is counted comes after it. A slot that has ended a run sees a new board by its
# adapter gone and back; it looks once the run's record is on the disk, and a busy disk (a
# sanitizer's build, other builds beside it) may hold that for a second. An adapter back
# sooner than it looks is taken for the same line, whose talk the slot lets pass for its quiet
# time (2 s) before it arms, the new board's first prompt with it: the swap here takes longer
# than that, as a board swapped by hands does.
"$build/tools/boardsim/boardsim" --link "$work/board" --boards $((runs + 1)) --replug --swap-time 2500 \
    --fault-every 2 --wrong-byte-at 3 --timeout 60 >/dev/null 2>"$work/board.log" &
board_pid=$!
within 10 test -L "$work/board" || { echo "boardsim did not start: $(cat "$work/board.log")" >&2; exit 1; }

"$build/cli/repairveld" --station --port "$work/board" --yes \
    --image "$work/image_repair.bin" --record "$work/records.jsonl" >"$work/out.txt" 2>&1 \
    </dev/null &
station_pid=$!

# The smallest of a few readings: a worker thread ending or a port between two runs must not
# count as growth.
read_process() {
    local fds=999999 threads=999999 rss=0 i value
    for i in 1 2 3 4 5; do
        value=$(ls "/proc/$station_pid/fd" 2>/dev/null | wc -l)
        [ "$value" -lt "$fds" ] && fds=$value
        value=$(awk '/^Threads:/ {print $2}' "/proc/$station_pid/status" 2>/dev/null || echo 0)
        [ -n "$value" ] && [ "$value" -lt "$threads" ] && threads=$value
        value=$(awk '/^VmRSS:/ {print $2}' "/proc/$station_pid/status" 2>/dev/null || echo 0)
        [ -n "$value" ] && [ "$value" -gt "$rss" ] && rss=$value
        sleep 0.05
    done
    echo "$fds $threads $rss"
}

echo "| runs | open descriptors | threads | resident memory (KB) |"
echo "|---:|---:|---:|---:|"
readings=()
started=$(date +%s)
records() { { wc -l <"$work/records.jsonl"; } 2>/dev/null || echo 0; }
# A run takes about a second: a station that records none for a minute has stalled.
recorded_after() { [ "$(records)" -gt "$1" ] || not_running "$station_pid"; }
# A stalled station shows where each of its threads waits, and the board what it last did:
# a stall that comes once in many days is found from this print alone.
show_stall() {
    if command -v gdb >/dev/null; then
        timeout 60 gdb -batch -p "$station_pid" -ex "thread apply all bt 12" 2>/dev/null |
            grep -E '^(Thread|#)' | head -n 150 >&2 || true
    fi
    echo "the station printed last:" >&2
    tail -n 15 "$work/out.txt" >&2 || true
    echo "the board printed last:" >&2
    tail -n 15 "$work/board.log" >&2 || true
}
for mark in $(seq "$every" "$every" "$runs"); do
    while [ "$(records)" -lt "$mark" ] && ! not_running "$station_pid"; do
        if ! within 60 recorded_after "$(records)"; then
            fail "no run recorded for 60 s after run $(records)"
            show_stall
            kill -9 "$station_pid" 2>/dev/null || true
        fi
    done
    not_running "$station_pid" && break
    reading=$(read_process)
    readings+=("$reading")
    set -- $reading
    echo "| $mark | $1 | $2 | $3 |"
done
within 60 recorded_after "$runs" || fail "the last board was not recorded within 60 s"
kill -INT "$station_pid" 2>/dev/null || true
# Ctrl-C ends a station without a run in progress at once; the boards are done by then.
status=0
ended_within 60 "$station_pid" || status=$?
station_pid=
board_status=0
ended_within 30 "$board_pid" || board_status=$?
board_pid=
echo
echo "$((runs + 1)) runs in $(($(date +%s) - started)) s; station exit status $status (1: half the boards failed, as planned)"
check "station exit status 1, as half the boards fail" [ "$status" -eq 1 ]
check "the boards saw the host they expected (boardsim status $board_status)" [ "$board_status" -eq 0 ]
# A finding at shutdown, after the last record, may leave the exit status as expected: its
# lines fail the day whatever the status.
if grep -E -A 12 'Sanitizer|runtime error' "$work/out.txt" "$work/board.log" >"$work/reports.txt"; then
    fail "a sanitizer or runtime report:"
    head -n 60 "$work/reports.txt" >&2
else
    pass "no sanitizer or runtime report"
fi

if python3 - "$work/records.jsonl" "$runs" "${LONG_DAY_MEMORY:-on}" "${readings[@]}" <<'PY'
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
runs = int(sys.argv[2])
check_memory = sys.argv[3] != "off"
readings = [tuple(int(v) for v in r.split()) for r in sys.argv[4:]]
problems = []
if len(records) != runs + 1:
    problems.append("%d records for %d runs" % (len(records), runs + 1))
expected = ["repaired" if n % 2 else "failed" for n in range(1, runs + 2)]
if [r["outcome"] for r in records] != expected[:len(records)]:
    problems.append("the outcomes do not alternate as the boards were made to")
if not readings:
    problems.append("no readings")
else:
    fds, threads, rss = readings[0]
    for index, (f, t, r) in enumerate(readings):
        if f > fds or t > threads:
            problems.append("reading %d: %d descriptors, %d threads (first: %d, %d)" % (index + 1, f, t, fds, threads))
    if check_memory and readings[-1][2] - rss > 2048:
        problems.append("resident memory grew by %d KB" % (readings[-1][2] - rss))
for problem in problems:
    print("FAIL: " + problem, file=sys.stderr)
print("flat" if not problems else "NOT flat")
sys.exit(1 if problems else 0)
PY
then pass "every run recorded as planned, the readings flat"; else fail "runs or readings"; fi
checks_end "long day"
