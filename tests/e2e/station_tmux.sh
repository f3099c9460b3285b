#!/usr/bin/env bash
# The station's screen read as a person reads it: four paced simulated boards (one falling
# silent after the key prompt, one not yet plugged in) in tmux at 80x24; the operator
# answers each slot's key prompt with its key as the screen asks. The screen must keep one
# line a slot and the totals, redrawn in place, never wider than the terminal, with every
# state in words; the slot without a board shows so.
# Usage: station_tmux.sh REPAIRVELD BOARDSIM MAKE_IMAGE
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3

work=$(mktemp -d /tmp/repairveld-station-tmux.XXXXXX)
socket="repairveld-station-$$"
board_pids=()
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    local pid
    for pid in "${board_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

"$make_image" --sizes 2500,20000,5000 "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }
for board in b1 b2 b3; do
    faults=()
    [ "$board" = b2 ] && faults=(--silent-at 6)
    # The third board is powered on later: its slot is seen waiting for it.
    [ "$board" = b3 ] && faults=(--start-delay 2500)
    "$boardsim" --paced --link "$work/$board" --timeout 30 "${faults[@]}" \
        >/dev/null 2>"$work/$board.log" &
    board_pids+=($!)
done
for _ in $(seq 100); do
    [ -L "$work/b1" ] && [ -L "$work/b2" ] && [ -L "$work/b3" ] && break
    sleep 0.05
done

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 \
    "'$repairveld' --station --port '$work/b1' --port '$work/b2' --port '$work/b3' \
     --port '$work/b4' --boards 3 --image '$work/image_repair.bin'; echo EXIT=\$?; sleep 600"
mkdir -p "$work/screens"
answered=""
ended=false
for capture in $(seq 1000 1600); do
    sleep 0.1
    screen="$work/screens/$capture"
    tmux -L "$socket" capture-pane -p >"$screen"
    # The operator reads the screen and presses the key of each slot that asks.
    for key in 1 2 3; do
        if grep -q "^$key .*затем нажмите $key" "$screen" && [[ "$answered" != *$key* ]]; then
            tmux -L "$socket" send-keys "$key"
            answered="$answered$key"
        fi
    done
    if grep -q "EXIT=" "$screen"; then
        ended=true
        break
    fi
done
$ended || { echo "FAIL: the station did not end; its last screen:" >&2; cat "$screen" >&2; exit 1; }

python3 - "$work/screens" "$answered" <<'PY'
import os, re, sys
folder, answered = sys.argv[1], sys.argv[2]
captures = [open(os.path.join(folder, n), encoding="utf-8").read().split("\n")
            for n in sorted(os.listdir(folder))]
problems = []
if sorted(answered) != ["1", "2", "3"]:
    problems.append("the slots asked for keys %r, not 1, 2 and 3" % answered)
states = ("ждёт плату", "нет адаптера", "Первый загрузчик", "Основной образ", "Заполнение",
          "Отправлено", "затем нажмите", "PASS", "FAIL", "остановлен", "снимите плату",
          "смотрит порт")
seen = set()
for rows in captures:
    rows = [row.rstrip() for row in rows if row.strip() and "EXIT=" not in row]
    if not rows:
        continue
    for row in rows:
        if len(row) > 79:
            problems.append("a line wider than the terminal: " + row)
    slots = [row for row in rows if re.match(r"^[1-4] b[1-4]", row)]
    if [row[0] for row in slots] != ["1", "2", "3", "4"]:
        problems.append("not one line a slot, in order:\n" + "\n".join(rows))
        continue
    if not rows[len(slots)].startswith("исправлено "):
        problems.append("no totals below the slots:\n" + "\n".join(rows))
    for row in slots:
        state = [s for s in states if s in row]
        if not state:
            problems.append("a slot's state not in words: " + row)
        seen.update(state)
    for rate in re.findall(r"(\d+) Б/с", "\n".join(rows)):
        if int(rate) > 11520:
            problems.append("a rate above the line's: " + "\n".join(rows))
last = [row.rstrip() for row in captures[-1] if row.strip()]
want = [r"^1 b1 +PASS ", r"^2 b2 +FAIL Timeout error", r"^3 b3 +PASS ", r"^4 b4 +.*нет адаптера|^4 b4 +остановлен",
        r"^исправлено 2, ошибок 1"]
for pattern in want:
    if not any(re.search(pattern, row) for row in last):
        problems.append("the last screen lacks %s:\n%s" % (pattern, "\n".join(last)))
for state in ("ждёт плату", "нет адаптера", "Основной образ", "затем нажмите"):
    if state not in seen:
        problems.append("never seen on the screen: " + state)
if "EXIT=1" not in "\n".join(last):
    problems.append("the station did not end with status 1")
for problem in problems[:10]:
    print("FAIL: " + problem, file=sys.stderr)
print("station screen in tmux: %d captures read, %s" % (len(captures), "ok" if not problems else "%d problems" % len(problems)))
sys.exit(1 if problems else 0)
PY
