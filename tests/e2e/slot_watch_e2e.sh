#!/usr/bin/env bash
# The station's watch of its slots as an operator and a script see it, in tmux at 80x24: four
# slots with --hold, three behind good boards and one behind a board that always fails at its
# second prompt (a bad cable as the station sees it). The bad slot must turn suspect by its
# third failure and the others never; its caution stands under its line in words within the
# terminal's width; held, it takes no board; v and its key clear it, and it takes boards again.
# The records of its runs while suspect carry slot_suspect, the report lists them to try again.
# Usage: slot_watch_e2e.sh REPAIRVELD BOARDSIM MAKE_IMAGE
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3

work=$(mktemp -d /tmp/repairveld-slot-watch.XXXXXX)
socket="repairveld-watch-$$"
board_pids=()
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    local pid
    for pid in "${board_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    [ -n "${KEEP_SCREENS:-}" ] && cp -r "$work/screens" "$KEEP_SCREENS"
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

"$make_image" --sizes 2500,5000,2000 "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }
for board in b1 b2 b3 b4; do
    faults=()
    [ "$board" = b4 ] && faults=(--wrong-byte-at 2)
    "$boardsim" --link "$work/$board" --boards 0 --replug --swap-time 100 --timeout 30 "${faults[@]}" \
        >/dev/null 2>"$work/$board.log" &
    board_pids+=($!)
done
for _ in $(seq 100); do
    [ -L "$work/b1" ] && [ -L "$work/b2" ] && [ -L "$work/b3" ] && [ -L "$work/b4" ] && break
    sleep 0.05
done

# The screen goes to standard error, the terminal; the events to a file.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 \
    "'$repairveld' --station --hold --yes --json --port '$work/b1' --port '$work/b2' \
     --port '$work/b3' --port '$work/b4' --image '$work/image_repair.bin' \
     --record '$work/records.jsonl' >'$work/events.jsonl'; echo EXIT=\$?; sleep 600"
mkdir -p "$work/screens"
capture() {
    tmux -L "$socket" capture-pane -p >"$work/screens/$1"
}
# wait_for SECONDS PATTERN FILE: true once FILE holds PATTERN.
wait_for() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        grep -q "$2" "$3" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

check "slot 4 turns suspect" wait_for 90 '"event":"slot_suspect"' "$work/events.jsonl"
sleep 0.5
capture suspect
check "held, slot 4 takes no board" python3 - "$work/records.jsonl" <<'PY'
import json, sys, time
def slot4():
    return [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if '"slot":4' in l]
before = len(slot4())
time.sleep(6)
runs = slot4()
assert len(runs) == before, (before, len(runs))
PY
capture held
check "the held slot says so" grep -q "не берёт платы до проверки" "$work/screens/held"

tmux -L "$socket" send-keys v
sleep 0.3
tmux -L "$socket" send-keys 4
check "v and 4 clear it" wait_for 10 '"event":"slot_cleared"' "$work/events.jsonl"
ran_before=$(grep -c '"slot":4,' "$work/records.jsonl")
check "slot 4 takes boards again" python3 - "$work/records.jsonl" "$ran_before" <<'PY'
import sys, time
for _ in range(200):
    if sum('"slot":4' in l for l in open(sys.argv[1], encoding="utf-8")) > int(sys.argv[2]):
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
capture cleared
tmux -L "$socket" send-keys C-c
screen_shows() {
    tmux -L "$socket" capture-pane -p | grep -q "$1"
}
check "the station ends" within 60 screen_shows "EXIT="
capture ended

check "suspect by the third failure, the others never, the records marked" \
    python3 - "$work/records.jsonl" "$work/events.jsonl" "$work/screens" <<'PY'
import json, os, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
events = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
watch = [e for e in events if e["event"] in ("slot_suspect", "slot_cleared")]
assert [e["event"] for e in watch][:2] == ["slot_suspect", "slot_cleared"], watch
assert all(e["slot"] == 4 for e in watch), watch
suspect = watch[0]
assert suspect["port"].endswith("/b4") and suspect["evidence"]["rule"] == "in_a_row", suspect
assert suspect["evidence"]["runs"] == 3 and suspect["evidence"]["rest_failed"] == 0, suspect
assert suspect["evidence"]["rest_runs"] >= 5, suspect
slot4 = [r for r in records if r["slot"] == 4]
assert all(r["outcome"] == "failed" for r in slot4), slot4
# The third failure turned it: it and no earlier one is marked.
assert [r.get("slot_suspect", False) for r in slot4[:3]] == [False, False, True], slot4[:3]
others = [r for r in records if r["slot"] != 4]
assert others and all(r["outcome"] == "repaired" for r in others)
assert not any(r.get("slot_suspect") for r in others)
# The end event of the run that turned it carries the mark, after the slot_suspect event.
ends = [e for e in events if e["event"] == "end" and e["slot"] == 4]
assert ends[2]["record"].get("slot_suspect") is True
screens = sys.argv[3]
for name in sorted(os.listdir(screens)):
    for row in open(os.path.join(screens, name), encoding="utf-8").read().split("\n"):
        assert len(row.rstrip()) <= 79, (name, row)
screen = open(os.path.join(screens, "suspect"), encoding="utf-8").read()
flat = " ".join(row.strip() for row in screen.replace("\u00a0", " ").split("\n"))
assert "Проверьте кабель и адаптер: 3 неудачи подряд, все до первого ответа платы" in flat, screen
assert "проверено: v, затем 4" in flat, screen
assert "слот не берёт платы до проверки" in flat, screen
assert "Плату стоит повторить на другом слоте" in flat or "повторить на другом слоте" in flat, screen
cleared = open(os.path.join(screens, "cleared"), encoding="utf-8").read()
assert "Проверьте кабель" not in cleared, cleared
PY

"$repairveld" --report "$work/records.jsonl" >"$work/report.txt" 2>&1
"$repairveld" --report --json "$work/records.jsonl" >"$work/report.json" 2>&1
check "the report lists the boards to try again" python3 - "$work/records.jsonl" "$work/report.txt" "$work/report.json" <<'PY'
import json, sys
marked = sum(1 for l in open(sys.argv[1], encoding="utf-8")
             if '"slot_suspect":true' in l and '"outcome":"failed"' in l)
text = open(sys.argv[2], encoding="utf-8").read()
report = json.load(open(sys.argv[3], encoding="utf-8"))
assert marked >= 1
assert report["to_try_again"]["runs"] == marked, (report["to_try_again"], marked)
assert all(b["slot"] == 4 for b in report["to_try_again"]["first"])
assert "To try again on another slot (failed on a suspect slot): %d" % marked in text, text
PY

checks_end "slot watch end to end"
