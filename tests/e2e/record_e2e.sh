#!/usr/bin/env bash
# Records and JSON events of repairveld against the simulated board: the record's fields
# for a repair, a failure and a run that never started; the event stream; a records file
# that cannot be written; a record that survives the next run killed in its middle; several
# programs appending at once, and appenders killed while they write.
# Usage: record_e2e.sh REPAIRVELD BOARDSIM MAKE_IMAGE RECORD_APPEND
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3
record_append=$4

work=$(mktemp -d /tmp/repairveld-record.XXXXXX)
board_pid=
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

"$make_image" --sizes 2500,30000,12345 "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }
image_sha=$(sha256sum "$work/image_repair.bin" | cut -d' ' -f1)
image_size=$(stat -c %s "$work/image_repair.bin")

start_board() {
    rm -f "$work/board"
    "$boardsim" --link "$work/board" --timeout 30 "$@" >/dev/null 2>"$work/board.log" &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$work/board" ] && return 0
        sleep 0.05
    done
    echo "boardsim did not start" >&2
    return 1
}
stop_board() {
    [ -n "$board_pid" ] && { kill "$board_pid" 2>/dev/null; wait "$board_pid" 2>/dev/null; }
    board_pid=
}

# Runs repairveld on the board; stdout, stderr, exit status.
run_repair() {
    run_status=0
    "$repairveld" --port "$work/board" --yes "$@" >"$work/out.txt" 2>"$work/err.txt" \
        </dev/null || run_status=$?
    stop_board
}

# check_json NAME PYTHON-EXPRESSIONS...: each expression must hold; `records` holds the
# records file's lines parsed, `out` standard output's lines, `events` them parsed.
check_json() {
    local name=$1
    shift
    if python3 - "$work" "$@" <<'PY'
import json, re, socket, sys
work = sys.argv[1]
def lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []
records = [json.loads(line) for line in lines(work + "/records.jsonl")]
out = lines(work + "/out.txt")
def parsed(lines_):
    try:
        return [json.loads(line) for line in lines_]
    except ValueError:
        return None
events = parsed(out)
iso = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
ok = True
for expression in sys.argv[2:]:
    if not eval(expression):
        print("  does not hold: " + expression, file=sys.stderr)
        ok = False
sys.exit(0 if ok else 1)
PY
    then pass "$name"; else fail "$name"; fi
}

# A repair: the record and the log on standard output tell the same run.
start_board || exit 1
run_repair --image "$work/image_repair.bin" --record "$work/records.jsonl"
check "repair: exit status 0" [ "$run_status" -eq 0 ]
check_json "repair: one record with its fields" \
    'len(records) == 1' \
    'list(records[0]) == ["format", "tool_version", "program", "start", "end", "duration_seconds", "host", "port", "image", "outcome", "failure", "adapter_gone", "bytes_sent", "stage", "prompts_seen", "log"]' \
    'records[0]["format"] == 1 and records[0]["outcome"] == "repaired" and records[0]["failure"] is None' \
    'iso.match(records[0]["start"]) and iso.match(records[0]["end"]) and records[0]["start"] <= records[0]["end"]' \
    '0 < records[0]["duration_seconds"] < 60' \
    'records[0]["host"] == socket.gethostname()' \
    "records[0][\"port\"][\"name\"] == \"$work/board\" and isinstance(records[0][\"port\"][\"identity\"], dict)" \
    "records[0][\"image\"] == {\"path\": \"$work/image_repair.bin\", \"size\": $image_size, \"sha256\": \"$image_sha\", \"segments\": [2500, 30000, 12345]}" \
    'records[0]["bytes_sent"] == 44845' \
    'records[0]["stage"] == "done" and records[0]["prompts_seen"] == 9' \
    'records[0]["log"] == out and out[-1] == "Закрыли порт"'
check "repair: no display off a terminal" bash -c "! grep -q $'\033' '$work/err.txt'"

# The same repair with --json: events instead of the log, the record at their end.
start_board || exit 1
run_repair --image "$work/image_repair.bin" --record "$work/records.jsonl" --json
check "json: exit status 0" [ "$run_status" -eq 0 ]
check_json "json: one event a line, from start to end with the record" \
    'events is not None and len(records) == 2' \
    'events[0]["event"] == "start" and events[-1]["event"] == "end"' \
    'events[-1]["record"] == records[1]' \
    '[e["text"] for e in events if e["event"] == "log"] == records[1]["log"]' \
    '[e["text"] for e in events if e["event"] == "key_prompt"] == ["Отпустите клавишу POWER и SA2"]' \
    '[e["text"] for e in events if e["event"] == "message"] == ["Прошика ПО ОК"]' \
    '{e["event"] for e in events} == {"start", "log", "progress", "key_prompt", "message", "end"}'
check_json "json: progress over the image, stage by stage" \
    'all(e["total"] == 44845 for e in events if e["event"] == "progress")' \
    '[e["stage"] for e in events if e["event"] == "progress"][-1] == "done"' \
    'sorted(set(e["stage"] for e in events if e["event"] == "progress")) == ["done", "fill", "first_loader", "main_image"]' \
    '[e["bytes"] for e in events if e["event"] == "progress"] == sorted(e["bytes"] for e in events if e["event"] == "progress")' \
    'len([e for e in events if e["event"] == "progress"]) <= 10 * records[1]["duration_seconds"] + 5'
check "json: messages still on standard error" grep -qx "Прошика ПО ОК" "$work/err.txt"

# A failing board and a run that never started.
start_board --silent-at 6 || exit 1
run_repair --image "$work/image_repair.bin" --record "$work/records.jsonl"
check "failure: exit status 1" [ "$run_status" -eq 1 ]
check_json "failure: the worker's reason and the bytes the board took" \
    'len(records) == 3 and records[2]["outcome"] == "failed"' \
    'records[2]["failure"] == "Timeout error" and records[2]["bytes_sent"] == 32500' \
    'records[2]["stage"] == "fill" and records[2]["prompts_seen"] == 5'
start_board || exit 1
run_repair --image "$work/missing/image_repair.bin" --record "$work/records.jsonl"
check "not started: exit status 1" [ "$run_status" -eq 1 ]
check_json "not started: the preparation's message, no image facts" \
    'len(records) == 4 and records[3]["outcome"] == "not started"' \
    "records[3][\"failure\"] == \"Ошибка открытия файла 1 '$work/missing/image_repair.bin'\\n'\"" \
    'records[3]["image"]["sha256"] is None and records[3]["image"]["segments"] is None' \
    'records[3]["bytes_sent"] == 0' \
    'records[3]["stage"] is None and records[3]["prompts_seen"] == 0'

# A records file that cannot be written turns a repair's exit status to 1.
start_board || exit 1
run_repair --image "$work/image_repair.bin" --record "$work/no-such-folder/records.jsonl"
check "unwritable: exit status 1 after a repair" [ "$run_status" -eq 1 ]
check "unwritable: reported on standard error" \
    grep -q "^repairveld: cannot write the record to '$work/no-such-folder/records.jsonl'" \
    "$work/err.txt"
check "unwritable: the log is whole" grep -qx "Закрыли порт" "$work/out.txt"

# Without --record nothing is written anywhere near the run.
mkdir -p "$work/quiet" && cp "$work/image_repair.bin" "$work/quiet/"
start_board || exit 1
# In this shell, not a subshell: run_repair ends the board and forgets it here.
cd "$work/quiet" && run_repair --image image_repair.bin
cd - >/dev/null
check "no --record: nothing written" [ "$(ls -A "$work/quiet")" == "image_repair.bin" ]

# The next run killed in its middle leaves the records as they were, and the one after it
# appends as usual.
cp "$work/records.jsonl" "$work/records.before"
start_board --paced || exit 1
"$repairveld" --port "$work/board" --yes --image "$work/image_repair.bin" \
    --record "$work/records.jsonl" >"$work/out.txt" 2>/dev/null </dev/null &
victim=$!
for _ in $(seq 200); do
    grep -q "Found 'o'" "$work/out.txt" && break
    sleep 0.05
done
sleep 0.5
kill -9 "$victim"
wait "$victim" 2>/dev/null
stop_board
check "killed run: in its middle when killed" grep -q "Found 'o'" "$work/out.txt"
check "killed run: the records as they were" cmp -s "$work/records.before" "$work/records.jsonl"
start_board || exit 1
run_repair --image "$work/image_repair.bin" --record "$work/records.jsonl"
check_json "killed run: the next run appends" 'len(records) == 5 and records[4]["outcome"] == "repaired"'

# Several programs appending at once: every line whole, none lost.
appended="$work/appended.jsonl"
pids=()
for writer in 1 2 3 4; do
    "$record_append" "$appended" "$writer" 40 5000 &
    pids+=($!)
done
appenders_ok=true
for pid in "${pids[@]}"; do
    wait "$pid" || appenders_ok=false
done
check "appenders: all succeeded" $appenders_ok
check "appenders: 160 whole records, each once" python3 - "$appended" <<'PY'
import json, sys
seen = set()
for line in open(sys.argv[1]):
    record = json.loads(line)
    assert len(record["pad"]) == 5000
    seen.add((record["writer"], record["n"]))
assert seen == {(w, n) for w in range(1, 5) for n in range(40)}, len(seen)
PY

# Appenders killed at random moments while they write: what the file held before each round
# stays an exact prefix of it; a line cut by the kill stays a piece of its own, which the
# next append ends; no whole line is lost, damaged or written twice; appends go on after.
killed="$work/killed.jsonl"
"$record_append" "$killed" 9 200 50000 || fail "filling the records"
prefix_kept=true
for round in 1 2 3 4 5 6; do
    cp "$killed" "$work/killed.before"
    "$record_append" "$killed" "1$round" 1000 50000 &
    pid=$!
    sleep "0.$((RANDOM % 4 + 1))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    cmp -s "$work/killed.before" "$killed" --bytes="$(stat -c %s "$work/killed.before")" ||
        prefix_kept=false
done
check "killed appenders: earlier content an exact prefix after each round" $prefix_kept
check "killed appenders: the next append succeeds" "$record_append" "$killed" 20 1 50000
check "killed appenders: whole lines in order, each once, cut ones apart" python3 - "$killed" <<'PY'
import json, sys
content = open(sys.argv[1], "rb").read()
assert content.endswith(b"\n"), "the file does not end with a line end"
numbers = {}  # writer: the numbers of its whole records, in file order
cut = 0
for line in content[:-1].split(b"\n"):
    try:
        record = json.loads(line)
    except ValueError:
        # A piece of the record its killed writer was adding, ended by the next append.
        assert line.startswith(b'{"writer":1'), line[:40]
        cut += 1
        continue
    assert len(record["pad"]) == 50000, "a whole line with a damaged record"
    numbers.setdefault(record["writer"], []).append(record["n"])
assert numbers.pop(9) == list(range(200))
assert numbers.pop(20) == [0], "the last append is missing"
assert sorted(numbers) == [10 + r for r in range(1, 7)], sorted(numbers)
for writer, written in numbers.items():
    assert written == list(range(len(written))), (writer, "a record lost or twice")
assert cut <= 6, cut
print(f"{sum(map(len, numbers.values()))} records of killed writers, {cut} cut by the kill")
PY

checks_end "records end to end"
