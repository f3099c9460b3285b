#!/usr/bin/env bash
# repairveld --report over a fixture of two benches' records (three days, every outcome, a
# torn line, a record made before stage and prompts_seen): the summary as a person reads it,
# compared whole, also on a narrow terminal in tmux; the days asked for; the same figures as
# JSON, checked against figures Python computes from the records itself; the CSV read back
# by Python's csv module with each separator; texts that would be controls or formulas;
# outputs that would be written over the records, a file named twice, a table replaced only
# when whole, a working file of its own, links, FIFOs and devices, more files than may be open
# at once; the files and options that cannot be used; a report that cannot reach its reader.
# Usage: report_e2e.sh REPAIRVELD
set -uo pipefail

repairveld=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixture=$(cd "$(dirname "$0")/report" && pwd)

work=$(mktemp -d /tmp/repairveld-report.XXXXXX)
socket="repairveld-report-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

cp "$fixture"/bench-a.jsonl "$fixture"/bench-b.jsonl "$work/"
cd "$work"

# report ARGS...: standard output, standard error and the exit status of the report.
report() {
    status=0
    "$repairveld" --report "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
}

report bench-a.jsonl bench-b.jsonl
check "summary: exit status 0" [ "$status" -eq 0 ]
check "summary: the expected text, whole" diff -u "$fixture/expected.txt" "$work/out.txt"
check "summary: nothing on standard error" [ ! -s "$work/err.txt" ]

report bench-a.jsonl bench-b.jsonl --since 2026-12-15 --until 2026-12-15
check "one day: the days asked for and the runs left out" \
    grep -qx "Days asked for (UTC): 2026-12-15 to 2026-12-15; 9 runs outside them left out" \
    "$work/out.txt"
check "one day: its runs only" grep -qx "Runs         6" "$work/out.txt"
check "one day: its period" grep -qx "Period: 2026-12-15 10:00 to 2026-12-15 14:07 UTC" \
    "$work/out.txt"
check "one day: one row a table" \
    bash -c "grep -A2 '^By day (UTC)' '$work/out.txt' | tail -n +2 | grep -c . | grep -qx 1"

# The same figures as JSON, against what Python makes of the records on its own.
report bench-a.jsonl bench-b.jsonl --json
check "json: exit status 0" [ "$status" -eq 0 ]
check "json: the figures the records hold" python3 - "$work/out.txt" bench-a.jsonl bench-b.jsonl <<'PY'
import collections, json, statistics, sys
summary = json.load(open(sys.argv[1], encoding="utf-8"))
runs, damaged = [], []
for path in sys.argv[2:]:
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        try:
            runs.append(json.loads(line))
        except ValueError:
            damaged.append({"file": path, "line": number, "damage": "cut short"})

def counts(group):
    outcomes = collections.Counter(r["outcome"] for r in group)
    reached = len(group) - outcomes["not started"]
    return {"runs": len(group), "repaired": outcomes["repaired"], "failed": outcomes["failed"],
            "not_started": outcomes["not started"], "not_finished": outcomes["not finished"],
            "yield": round(outcomes["repaired"] / reached, 4) if reached else None}

def by(key, name):
    groups = collections.defaultdict(list)
    for r in runs:
        groups[key(r)].append(r)
    return [dict({name: k}, **counts(groups[k])) for k in sorted(groups)]

assert summary["totals"] == counts(runs), summary["totals"]
assert summary["by_day"] == by(lambda r: r["start"][:10], "day"), summary["by_day"]
assert summary["by_host"] == by(lambda r: r["host"], "host"), summary["by_host"]
assert [(p["host"], p["port"], p["runs"]) for p in summary["by_port"]] == \
    [(h, p, n) for (h, p), n in sorted(collections.Counter((r["host"], r["port"]["name"]) for r in runs).items())]
assert summary["first_start"] == min(r["start"] for r in runs)
assert summary["last_end"] == max(r["end"] for r in runs)
assert summary["damaged"] == {"lines": len(damaged), "first": damaged}, summary["damaged"]

# Where the runs not repaired stopped: the old record, without the fields, stopped where
# its log says (the board fell silent after the main image: five prompts, fill).
failed = [r for r in runs if r["outcome"] != "repaired"]
old = [r for r in failed if "prompts_seen" not in r]
assert len(old) == 1 and "Found 'o'" in old[0]["log"]
for r in old:
    r["stage"], r["prompts_seen"] = "fill", 5
stops = collections.Counter((r["stage"], r["prompts_seen"]) for r in failed)
assert sorted((s["stage"] or "", s["prompts_seen"], s["runs"]) for s in summary["stops"]) == \
    sorted((stage or "", prompts, n) for (stage, prompts), n in stops.items()), summary["stops"]
assert {f["failure"]: f["runs"] for f in summary["failures"]} == \
    dict(collections.Counter(r["failure"] for r in failed)), summary["failures"]

# Repair times as a spreadsheet's MEDIAN and PERCENTILE.INC take them.
times = collections.defaultdict(list)
for r in runs:
    if r["outcome"] == "repaired":
        times[r["image"]["sha256"]].append(r["duration_seconds"])
for image in summary["repair_time"]:
    seconds = sorted(times.pop(image["sha256"]))
    assert image["repairs"] == len(seconds)
    assert abs(image["median_seconds"] - statistics.median(seconds)) < 0.002, image
    rank = 0.95 * (len(seconds) - 1)
    low = int(rank)
    p95 = seconds[low] + (seconds[min(low + 1, len(seconds) - 1)] - seconds[low]) * (rank - low)
    assert abs(image["percentile95_seconds"] - p95) < 0.002, (image, p95)
assert not times
PY

# The CSV, read back by a CSV reader with the separator it was written with.
check_csv() {
    python3 - "$1" "$2" bench-a.jsonl bench-b.jsonl <<'PY'
import csv, json, sys
path, separator = sys.argv[1], sys.argv[2]
raw = open(path, "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
assert raw.count(b"\r\n") >= 16, "rows do not end with CR LF"
rows = list(csv.DictReader(open(path, encoding="utf-8-sig", newline=""), delimiter=separator))
runs = []
for name in sys.argv[3:]:
    for number, line in enumerate(open(name, encoding="utf-8"), 1):
        try:
            runs.append((name, number, json.loads(line)))
        except ValueError:
            pass
assert len(rows) == len(runs), (len(rows), len(runs))
mark = "," if separator == ";" else "."
for row, (name, number, r) in zip(rows, runs):
    expected = {
        "start_utc": r["start"][:10] + " " + r["start"][11:19],
        "end_utc": r["end"][:10] + " " + r["end"][11:19],
        "duration_seconds": ("%.3f" % r["duration_seconds"]).replace(".", mark),
        "host": r["host"], "slot": str(r.get("slot", "")), "port": r["port"]["name"],
        "image": r["image"]["path"], "image_sha256": r["image"]["sha256"] or "",
        "outcome": r["outcome"], "failure": r["failure"] or "",
        "bytes_sent": str(r["bytes_sent"]), "adapter_gone": "1" if r["adapter_gone"] else "0",
        "tool_version": r["tool_version"], "records_file": name, "line": str(number),
    }
    for column, value in expected.items():
        assert row[column] == value, (number, column, row[column], value)
    assert row["stage"] == (r.get("stage") or ("fill" if "prompts_seen" not in r else "")), row
assert rows[-1]["adapter"] == "1a86:7523 @Port_#0003.Hub_#0001", rows[-1]["adapter"]
assert rows[0]["adapter"] == "0403:6001 A12345 @1-1.1", rows[0]["adapter"]
PY
}
report bench-a.jsonl bench-b.jsonl --csv runs.csv
check "csv: exit status 0" [ "$status" -eq 0 ]
check "csv: the summary printed as well" diff -q "$fixture/expected.txt" "$work/out.txt"
check "csv: read back with ';', one row a run" check_csv runs.csv ";"
report bench-a.jsonl bench-b.jsonl --csv runs-comma.csv --csv-separator ,
check "csv: read back with ','" check_csv runs-comma.csv ","

# A narrow terminal, read back from tmux: no line wider than the terminal, the figures that
# matter kept.
tmux -L "$socket" new-session -d -x 60 -y 80 \
    "'$repairveld' --report bench-a.jsonl bench-b.jsonl; sleep 30"
for _ in $(seq 50); do
    tmux -L "$socket" capture-pane -p -J >"$work/screen.txt"
    grep -q "passed over" "$work/screen.txt" && break
    sleep 0.1
done
check "narrow terminal: no line wider than its 60 columns" python3 -c '
import sys
sys.exit(any(len(line) > 60 for line in open(sys.argv[1], encoding="utf-8").read().split("\n")))
' "$work/screen.txt"
check "narrow terminal: runs, repaired and yield per port" \
    grep -q "^By port and adapter *runs  repaired  yield$" "$work/screen.txt"

# A record's texts never reach the terminal as controls.
python3 - <<'PY' >controls.jsonl
import json
record = json.loads(open("bench-b.jsonl", encoding="utf-8").readline())
record["host"] = "\x1b[2Jbench"
record["outcome"], record["failure"] = "failed", "\x1b]0;title\x07Timeout\rerror"
print(json.dumps(record))
PY
report controls.jsonl
check "controls: none in the summary" python3 -c '
import sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(any(c < " " and c != "\n" for c in text) or "bench" not in text)
' "$work/out.txt"

# C1 controls (U+009B is CSI to some terminals) and bytes that are not UTF-8 (a file's name)
# never reach the terminal either.
python3 - <<'PY'
import json
record = json.loads(open("bench-b.jsonl", encoding="utf-8").readline())
record["host"] = "\u009b2Jbench\u0085"
record["outcome"], record["failure"] = "failed", "\u009d0;title\u009cTimeout"
open(b"c1-\xff\x9b.jsonl", "wb").write((json.dumps(record) + "\n{\"torn\n").encode())
PY
report "$(printf 'c1-\xff\x9b.jsonl')"
check "C1 and stray bytes: exit status 0" [ "$status" -eq 0 ]
check "C1 and stray bytes: none in the summary, the text and the file still named" python3 -c '
import sys
raw = open(sys.argv[1], "rb").read()
text = raw.decode("utf-8")  # strict: a stray byte fails
bad = [c for c in text if (c < " " and c != "\n") or "\x7f" <= c <= "\x9f"]
sys.exit(bad or "bench" not in text or "Timeout" not in text or "c1-??.jsonl:2" not in text)
' "$work/out.txt"

report "$(printf 'c1-\xff\x9b.jsonl')" --json
check "C1 in JSON: escaped, the same text read back" python3 -c '
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(any("\x80" <= c <= "\x9f" for c in text) or
         "\\u009b2Jbench\\u0085" not in text or json.loads(text) is None)
' "$work/out.txt"

# A file's name with controls or a bidirectional override is named in a message without them.
report "$(printf 'gone-\x1b]0;owned\x07-\xe2\x80\xaeabc.jsonl')"
check "controls in a message: exit status 2, named without them" bash -c "[ $status -eq 2 ] &&
    grep -qx \"repairveld: cannot read 'gone- ]0;owned - abc.jsonl': No such file or directory\" \
    '$work/err.txt'"

# An output that is a records file read, in any spelling, is refused before anything is
# written: exit status 2, the reason, the records as they were.
ln bench-a.jsonl hard-link.jsonl
ln -s bench-a.jsonl soft-link.jsonl
for case in "bench-a.jsonl:bench-a.jsonl" "bench-a.jsonl:./bench-a.jsonl" \
    "bench-a.jsonl:hard-link.jsonl" "bench-a.jsonl:soft-link.jsonl" \
    "soft-link.jsonl:bench-a.jsonl"; do
    input=${case%%:*} output=${case#*:}
    report bench-b.jsonl "$input" --csv "$output"
    check "output $output over input $input: exit status 2" [ "$status" -eq 2 ]
    check "output $output over input $input: said so" \
        grep -q "^repairveld: '$output' .*it is not written over$" "$work/err.txt"
    check "output $output over input $input: the records as they were" \
        cmp -s "$fixture/bench-a.jsonl" bench-a.jsonl
    check "output $output over input $input: no summary" [ ! -s "$work/out.txt" ]
done
report bench-a.jsonl --html ./bench-a.jsonl
check "page over an input: exit status 2, said so, the records as they were" bash -c \
    "[ $status -eq 2 ] && grep -q 'is the records file read as .bench-a.jsonl.' '$work/err.txt' &&
     cmp -s '$fixture/bench-a.jsonl' bench-a.jsonl"
report bench-a.jsonl --csv both.out --html ./both.out
check "one file for two outputs: exit status 2, nothing written" bash -c \
    "[ $status -eq 2 ] && grep -q 'named for two outputs' '$work/err.txt' && [ ! -e both.out ]"
# The table is made in a working file of its own, never through what lies beside its name: a
# FILE.tmp that is a link to the records leaves them as they were.
ln -s bench-b.jsonl fresh.csv.tmp
report bench-a.jsonl --csv fresh.csv
check "a link beside the table: exit status 0, the table made, the records as they were" \
    bash -c "[ $status -eq 0 ] && [ -s fresh.csv ] && cmp -s '$fixture/bench-b.jsonl' bench-b.jsonl"
rm fresh.csv.tmp

# A table is made whole in its working file and only then takes its name: a report that
# fails, or is killed, while it reads leaves an earlier table as it was.
report bench-a.jsonl --csv kept.csv
cp kept.csv kept-before.csv
mkdir folder.jsonl
report bench-a.jsonl folder.jsonl --csv kept.csv
check "failed report: exit status 2" [ "$status" -eq 2 ]
check "failed report: the earlier table as it was, nothing beside it" \
    bash -c "cmp -s kept.csv kept-before.csv && ! compgen -G 'kept.csv.*.tmp'"
# Tens of gigabytes with no line end (a sparse file: no room taken) keep the report reading.
truncate -s 64G slow.jsonl
"$repairveld" --report slow.jsonl --csv kept.csv >/dev/null 2>&1 &
reporter=$!
check "killed report: the table made in its working file" within 10 compgen -G 'kept.csv.*.tmp'
kill -9 "$reporter"
wait "$reporter" 2>/dev/null
check "killed report: the earlier table as it was" cmp -s kept.csv kept-before.csv
rm -f slow.jsonl kept.csv.*.tmp

# What is not a regular file is refused at once, by name: a FIFO no one writes to would keep
# the report waiting for ever; a table written over a device would be lost.
mkfifo never.jsonl
status=0
timeout 20 "$repairveld" --report never.jsonl >"$work/out.txt" 2>"$work/err.txt" || status=$?
check "FIFO named as records: exit status 2 at once" [ "$status" -eq 2 ]
check "FIFO named as records: said so" \
    grep -qx "repairveld: cannot read 'never.jsonl': is not a regular file" "$work/err.txt"
report bench-a.jsonl --csv /dev/null
check "a device named for the table: exit status 1, said so" bash -c "[ $status -eq 1 ] &&
    grep -qx \"repairveld: cannot write '/dev/null': is not a regular file\" '$work/err.txt'"
check "a device named for the table: still a device" [ -c /dev/null ]
report bench-a.jsonl --csv /dev/stdout
check "the table over the printed report: exit status 2, said so" bash -c "[ $status -eq 2 ] &&
    grep -q \"^repairveld: '/dev/stdout' is where the report is printed\" '$work/err.txt'"

# The report that cannot reach its reader (a full disk) says so and fails.
status=0
"$repairveld" --report bench-a.jsonl >/dev/full 2>"$work/err.txt" || status=$?
check "full disk under the report: exit status 1, said so" bash -c \
    "[ $status -eq 1 ] && grep -q '^repairveld: cannot write the report: No space left' '$work/err.txt'"

# A text cell never reaches a spreadsheet as a formula; numbers stay numbers. A duration no
# run has is a damaged line, of which no figure is made.
python3 - <<'PY'
import json
lines = open("bench-b.jsonl", encoding="utf-8").read().splitlines()
record = json.loads(lines[0])
record["host"], record["failure"], record["tool_version"] = "=HYPERLINK(\"x\")", "@SUM(A1)", "-1"
out = [json.dumps(record)]
for duration in ("1e16", "-1", "1e400"):
    out.append(lines[0].replace('"duration_seconds":90.93', '"duration_seconds":' + duration))
open("odd.jsonl", "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
report odd.jsonl --csv odd.csv
check "odd records: exit status 0" [ "$status" -eq 0 ]
check "odd records: three durations named damage" \
    bash -c "grep -c '^  odd.jsonl:[234]  duration out of range$' '$work/out.txt' | grep -qx 3"
check "odd records: one run, its text cells not formulas, its numbers numbers" python3 - odd.csv <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8-sig", newline=""), delimiter=";"))
assert len(rows) == 1, rows
row = rows[0]
assert row["host"] == "'=HYPERLINK(\"x\")", row["host"]
assert row["failure"] == "'@SUM(A1)" and row["tool_version"] == "'-1", row
assert row["duration_seconds"] == "90,930" and row["bytes_sent"] == "1048600", row
PY

# A file named twice, in any spelling, is read once, and the summary says so.
report bench-a.jsonl bench-b.jsonl ./bench-a.jsonl hard-link.jsonl
check "named twice: exit status 0" [ "$status" -eq 0 ]
check "named twice: the same figures, and the names passed over" diff -u \
    <(sed "1a Passed over './bench-a.jsonl': the same file as 'bench-a.jsonl', read once\\
Passed over 'hard-link.jsonl': the same file as 'bench-a.jsonl', read once" "$fixture/expected.txt") \
    "$work/out.txt"
report bench-a.jsonl bench-b.jsonl ./bench-a.jsonl --json
check "named twice: the JSON's files say which" python3 -c '
import json, sys
files = json.load(open(sys.argv[1]))["files"]
assert [(f["file"], f["same_as"], f["lines"]) for f in files] == [
    ("bench-a.jsonl", None, 11), ("bench-b.jsonl", None, 5), ("./bench-a.jsonl", "bench-a.jsonl", 0)], files
' "$work/out.txt"

# More files than the process may hold open at once: each is read and closed before the next.
python3 -c '
import os, shutil
os.mkdir("many")
for n in range(1, 301):
    shutil.copyfile("bench-b.jsonl", "many/%d.jsonl" % n)
'
status=0
(ulimit -n 64 && "$repairveld" --report many/*.jsonl) >"$work/out.txt" 2>"$work/err.txt" || status=$?
check "300 files under a limit of 64 open: exit status 0" [ "$status" -eq 0 ]
check "300 files under a limit of 64 open: every run counted" \
    grep -q "^Read 300 files, 1500 lines: 1500 runs$" "$work/out.txt"

# What cannot be read or written.
report bench-a.jsonl missing.jsonl
check "missing file: exit status 2" [ "$status" -eq 2 ]
check "missing file: named" \
    grep -qx "repairveld: cannot read 'missing.jsonl': No such file or directory" "$work/err.txt"
check "missing file: no summary" [ ! -s "$work/out.txt" ]
report bench-a.jsonl --csv no-such-folder/runs.csv
check "unwritable CSV: exit status 1" [ "$status" -eq 1 ]
check "unwritable CSV: named" grep -q "^repairveld: cannot write 'no-such-folder/runs.csv'" \
    "$work/err.txt"
for arguments in "--since 2026-02-30" "--until yesterday" "--csv-separator ab" \
    "--csv-separator ." "--csv runs.csv --csv-separator ." \
    "--since 2026-12-16 --until 2026-12-14" "--port /dev/ttyUSB0" "--html=" "--csv="; do
    # shellcheck disable=SC2086
    report bench-a.jsonl $arguments
    check "bad usage '$arguments': exit status 2" [ "$status" -eq 2 ]
done
status=0
"$repairveld" --report >/dev/null 2>"$work/err.txt" || status=$?
check "no file: exit status 2" [ "$status" -eq 2 ]
check "no file: said so" grep -q "needs one records file or more" "$work/err.txt"

checks_end "report end to end"
