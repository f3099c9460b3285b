#!/usr/bin/env bash
# repairveld --station against simulated boards on pseudo-terminals: four boards at once
# (two complete, one falling silent, one sending a wrong byte) with their records, lines and
# totals; a board hung up in its second segment, which ends only its own slot; a slot that
# arms again after the line has been quiet, and --boards; Ctrl-C once (the runs finish) and
# twice (they are given up); the events of --json tagged with their slots; --all and
# --all --match over the fake port bench, with boards behind some of its ports, and --all
# with boards on every port of its four-port adapter.
# Usage: station_e2e.sh REPAIRVELD BOARDSIM MAKE_IMAGE FAKE_PORT_BENCH
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3
fake_port_bench=$4

work=$(mktemp -d /tmp/repairveld-station.XXXXXX)
board_pids=()
bench_pid=
cleanup() {
    local pid
    for pid in "${board_pids[@]}" $bench_pid; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

mkdir -p "$work/sent"
"$make_image" --sizes 2500,30000,12345 --segment-dir "$work/sent" "$work/image_repair.bin" \
    >/dev/null || { echo "make_image failed" >&2; exit 1; }

# start_board NAME [BOARDSIM OPTIONS...]: a board linked at $work/NAME, saving what it gets.
start_board() {
    local name=$1
    shift
    rm -f "$work/$name"
    "$boardsim" --link "$work/$name" --save-dir "$work/got-$name" --timeout 30 "$@" \
        >/dev/null 2>"$work/$name.log" &
    board_pids+=($!)
    eval "pid_$name=$!"
    for _ in $(seq 100); do
        [ -L "$work/$name" ] && return 0
        sleep 0.05
    done
    echo "boardsim $name did not start" >&2
    return 1
}

# board_status NAME: the board's exit status once it has ended (up to 60 s).
board_status() {
    local pid_var="pid_$1" status=0
    ended_within 60 "${!pid_var}" || status=$?
    echo "$status"
}

received_whole() {
    local k
    for k in 1 2 3; do
        cmp -s "$work/sent/segment$k.bin" "$work/got-$1/segment$k.bin" || return 1
    done
}

# check_json NAME PYTHON-EXPRESSIONS...: `records` are the records file's lines parsed,
# `by_port` the records by their port's link name, `lines` standard output's lines,
# `events` them parsed (None when they are not JSON).
check_json() {
    local name=$1
    shift
    if python3 - "$work" "$@" <<'PY'
import json, os, sys
work = sys.argv[1]
def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []
records = [json.loads(line) for line in read_lines(work + "/records.jsonl")]
by_port = {os.path.basename(r["port"]["name"]): r for r in records}
lines = read_lines(work + "/out.txt")
try:
    events = [json.loads(line) for line in lines]
except ValueError:
    events = None
ok = True
for expression in sys.argv[2:]:
    try:
        holds = eval(expression)
    except Exception as error:
        holds = False
        print("  fails with %r: %s" % (error, expression), file=sys.stderr)
    if not holds:
        print("  does not hold: " + expression, file=sys.stderr)
        ok = False
sys.exit(0 if ok else 1)
PY
    then pass "$name"; else fail "$name"; fi
}

# run_station [OPTIONS...]: the station in the background on stdin from /dev/null.
run_station() {
    "$repairveld" --station --image "$work/image_repair.bin" --record "$work/records.jsonl" \
        "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
    station_pid=$!
}
# The station's exit status once it has ended: the runs here take seconds.
station_status() {
    station_exit=0
    ended_within 120 "$station_pid" || station_exit=$?
}
# wait_for_text TEXT SECONDS: standard output shows TEXT.
wait_for_text() {
    local tries=$(($2 * 10))
    while ! grep -qF -- "$1" "$work/out.txt" 2>/dev/null; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}

# Four boards at once; each slot's run is its own.
rm -f "$work/records.jsonl"
start_board b1 && start_board b2 --silent-at 6 && start_board b3 --wrong-byte-at 4:Q &&
    start_board b4 --paced || exit 1
run_station --port "$work/b1" --port "$work/b2" --port "$work/b3" --port "$work/b4" \
    --boards 4 --yes
station_status
check "four at once: exit status 1, since two failed" [ "$station_exit" -eq 1 ]
check "four at once: the complete boards got every segment" \
    bash -c "$(declare -f received_whole); work='$work'; received_whole b1 && received_whole b4"
check "four at once: the boards saw the host they expected" \
    [ "$(board_status b1)$(board_status b2)$(board_status b3)$(board_status b4)" = 0330 ]
check_json "four at once: one record a slot, with its slot, outcome and reason" \
    'len(records) == 4 and sorted(by_port) == ["b1", "b2", "b3", "b4"]' \
    '[by_port[p]["slot"] for p in ("b1", "b2", "b3", "b4")] == [1, 2, 3, 4]' \
    '[by_port[p]["outcome"] for p in ("b1", "b2", "b3", "b4")] == ["repaired", "failed", "failed", "repaired"]' \
    'by_port["b2"]["failure"] == "Timeout error" and by_port["b3"]["failure"] == "Error BootID receive = '"'Q'"'"' \
    'all(r["log"][-1] == "Закрыли порт" and r["adapter_gone"] is False for r in records)' \
    'by_port["b1"]["bytes_sent"] == 44845 and by_port["b3"]["bytes_sent"] == 2500'
check_json "four at once: a line a slot for each event, then the totals" \
    'any(l.startswith("1 ") and "PASS" in l for l in lines)' \
    'any(l.startswith("2 ") and "FAIL Timeout error" in l for l in lines)' \
    'any(l.startswith("3 ") and "FAIL Error BootID receive = '"'Q'"'" in l for l in lines)' \
    'any(l.startswith("4 ") and "PASS" in l for l in lines)' \
    'lines[-1].startswith("исправлено 2, ошибок 2")'

# A board hung up in the middle of its second segment: its slot says the adapter went, and
# the board beside it is repaired all the same.
rm -f "$work/records.jsonl"
start_board b5 --paced && start_board b6 --paced --hangup-in-segment 2 || exit 1
run_station --port "$work/b5" --port "$work/b6" --boards 2 --yes
station_status
check "hung up: exit status 1" [ "$station_exit" -eq 1 ]
check "hung up: the other board got every segment" \
    bash -c "$(declare -f received_whole); work='$work'; received_whole b5"
check_json "hung up: only its own slot failed, told as a pulled adapter" \
    'by_port["b5"]["outcome"] == "repaired" and by_port["b6"]["outcome"] == "failed"' \
    'by_port["b6"]["adapter_gone"] is True and by_port["b6"]["failure"] == "Timeout error"' \
    'any(l.startswith("2 ") and "FAIL адаптер отключён" in l for l in lines)'
check "hung up: its run ended within two seconds of the hang-up" python3 - "$work" <<'PY'
import json, sys
records = [json.loads(l) for l in open(sys.argv[1] + "/records.jsonl")]
record = [r for r in records if r["port"]["name"].endswith("/b6")]
# 17,500 bytes of the first segments and half the second at the line rate, then the end.
sys.exit(0 if record and record[0]["duration_seconds"] < 17500 / 11520 + 2 else 1)
PY

# One slot, three boards swapped on the same port, the second with a fault: after each run
# the slot arms again only once the line is quiet, and --boards ends the station.
rm -f "$work/records.jsonl"
start_board b7 --boards 3 --swap-time 2500 --fault-every 2 --wrong-byte-at 3 || exit 1
run_station --port "$work/b7" --boards 3 --yes
station_status
check "bench: exit status 1 after a failed board" [ "$station_exit" -eq 1 ]
check_json "bench: three runs, one a board" \
    '[r["outcome"] for r in records] == ["repaired", "failed", "repaired"]'
check "bench: every board saw its host as planned" [ "$(board_status b7)" -eq 0 ]

# Ctrl-C once: arming stops, the run in progress goes on to its end.
rm -f "$work/records.jsonl"
start_board b8 --paced && start_board b9 --open-timeout 30 || exit 1
rm -f "$work/b9"  # an empty socket: its slot waits for an adapter
run_station --port "$work/b8" --port "$work/b9" --yes
wait_for_text "1 $work/b8: плата найдена" 20 || fail "Ctrl-C once: the run did not start"
kill -INT "$station_pid"
station_status
check "Ctrl-C once: exit status 0, the run finished" [ "$station_exit" -eq 0 ]
check_json "Ctrl-C once: its record says repaired" \
    'len(records) == 1 and records[0]["outcome"] == "repaired"'
check "Ctrl-C once: the board completed" [ "$(board_status b8)" -eq 0 ]
kill "$pid_b9" 2>/dev/null

# Ctrl-C twice: the runs in progress are given up; the records say so and the port is free.
rm -f "$work/records.jsonl"
start_board b10 --paced || exit 1
run_station --port "$work/b10" --yes --json
wait_for_text '"stage":"main_image"' 20 || fail "Ctrl-C twice: the run did not reach the main image"
kill -INT "$station_pid"
sleep 0.3
kill -INT "$station_pid"
station_status
check "Ctrl-C twice: exit status 1" [ "$station_exit" -eq 1 ]
check_json "Ctrl-C twice: the record says not finished, and every event has its slot" \
    'len(records) == 1 and records[0]["outcome"] == "not finished"' \
    'events is not None and all(e.get("slot") == 1 for e in events)' \
    'events[-1]["event"] == "end" and events[-1]["record"] == records[0]'
check "Ctrl-C twice: the board saw the port closed" [ "$(board_status b10)" -eq 4 ]

# start_bench NAME=BOARD...: the fake port bench, its port NAME (ttyUSB0) on the pseudo-terminal
# of the board linked at $work/BOARD; its other ports have no board behind them.
start_bench() {
    local pair devices=()
    for pair in "$@"; do
        devices+=("${pair%%=*}=$(readlink "$work/${pair#*=}")")
    done
    rm -rf "$work/bench"
    "$fake_port_bench" "$work/bench" "${devices[@]}" >/dev/null 2>"$work/bench.err" &
    bench_pid=$!
    within 10 test -e "$work/bench/ready" ||
        { fail "fake_port_bench did not start: $(cat "$work/bench.err")"; return 1; }
}
stop_bench() {
    kill "$bench_pid"
    wait "$bench_pid"
    bench_pid=
}
# on_bench COMMAND...: with repairveld looking at the bench instead of the machine's ports.
on_bench() {
    REPAIRVELD_DEVICE_DIR=$work/bench/dev REPAIRVELD_SYSFS_ROOT=$work/bench/sys "$@"
}
# never_opened NAME: the board's port was never opened, and the board is taken away.
never_opened() {
    local pid_var="pid_$1"
    kill "${!pid_var}"
    ! grep -q "the host opened the port" "$work/$1.log"
}

# --all: every port of a USB adapter is a slot (eight on the bench: a CDC ACM device, three
# adapters of one port and the four ports of one adapter), the UART and the bare
# pseudo-terminal are none; the boards behind two adapters are repaired, the one behind the
# UART is left alone. Slots that have not armed by the time both boards are taken never say
# that they wait.
rm -f "$work/records.jsonl"
start_board u1 && start_board u2 && start_board u3 --open-timeout 60 || exit 1
start_bench ttyUSB0=u1 ttyACM0=u2 ttyS0=u3 || exit 1
on_bench run_station --all --boards 2 --yes
station_status
check "--all: exit status 0, both boards repaired" [ "$station_exit" -eq 0 ]
check "--all: the boards behind the adapters completed" [ "$(board_status u1)$(board_status u2)" = 00 ]
check "--all: the board behind the UART was left alone" never_opened u3
check_json "--all: a slot for each USB adapter and none for other ports, a record a board" \
    'len([l for l in lines if l.endswith(": слот")]) == 8' \
    '{"ttyUSB0", "ttyACM0"} <= {os.path.basename(l.split(":")[0]) for l in lines if l.endswith(": ждёт плату")} <= {"ttyUSB0", "ttyACM0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4", "ttyUSB5", "ttyUSB6"}' \
    'not any("ttyS" in l for l in lines)' \
    'sorted(by_port) == ["ttyACM0", "ttyUSB0"] and all(r["outcome"] == "repaired" for r in records)'
stop_bench

# --all --match: only the adapters with those ids; the board behind another adapter is left
# alone.
rm -f "$work/records.jsonl"
start_board m1 && start_board m2 && start_board m3 --open-timeout 60 || exit 1
start_bench ttyUSB1=m1 ttyUSB2=m2 ttyUSB0=m3 || exit 1
on_bench run_station --all --match usb:1a86:7523 --boards 2 --yes
station_status
check "--all --match: exit status 0, both boards repaired" [ "$station_exit" -eq 0 ]
check "--all --match: the boards behind the matching adapters completed" \
    [ "$(board_status m1)$(board_status m2)" = 00 ]
check "--all --match: the board behind another adapter was left alone" never_opened m3
check_json "--all --match: a slot for each matching adapter only, a record a board" \
    'len([l for l in lines if l.endswith(": слот")]) == 2' \
    'not any("ttyUSB0" in l or "ttyACM0" in l or "ttyS" in l for l in lines)' \
    'sorted(by_port) == ["ttyUSB1", "ttyUSB2"] and all(r["outcome"] == "repaired" for r in records)'
stop_bench

# --all over the four-port adapter: its ports share its socket and are four slots, one for
# each interface; a board on every port is repaired, and the records and lines tell the
# ports apart by their interface.
rm -f "$work/records.jsonl"
start_board q0 && start_board q1 && start_board q2 && start_board q3 || exit 1
start_bench ttyUSB3=q0 ttyUSB4=q1 ttyUSB5=q2 ttyUSB6=q3 || exit 1
on_bench run_station --all --boards 4 --yes
station_status
check "four-port adapter: exit status 0, four boards repaired" [ "$station_exit" -eq 0 ]
check "four-port adapter: every board completed" \
    [ "$(board_status q0)$(board_status q1)$(board_status q2)$(board_status q3)" = 0000 ]
check "four-port adapter: every board got every segment" \
    bash -c "$(declare -f received_whole); work='$work'; received_whole q0 && received_whole q1 && received_whole q2 && received_whole q3"
check_json "four-port adapter: a record a port, each with its interface and a slot of its own" \
    'sorted(by_port) == ["ttyUSB3", "ttyUSB4", "ttyUSB5", "ttyUSB6"]' \
    'all(r["outcome"] == "repaired" for r in records)' \
    '[by_port["ttyUSB%d" % (n + 3)]["port"]["identity"]["interface"] for n in range(4)] == [0, 1, 2, 3]' \
    'all(r["port"]["identity"]["location"] == "1-1.5" for r in records)' \
    'len({r["slot"] for r in records}) == 4' \
    'all(any(l.endswith("ttyUSB%d: PASS" % (n + 3)) or ("ttyUSB%d: PASS" % (n + 3)) in l for l in lines) for n in range(4))'
stop_bench

checks_end "station end to end"
