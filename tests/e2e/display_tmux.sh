#!/usr/bin/env bash
# The terminal display read as a person sees it: repairveld repairs the paced simulated
# board in tmux at 80x24 and at 120x40 (and once resized from the one to the other in the
# middle of the run); the screen is read back with capture-pane while the run goes on and
# after it. The status line must fit the width, stay one line drawn in place, show a rate
# the line can carry, and give way to one summary line at the end.
# Usage: display_tmux.sh REPAIRVELD BOARDSIM MAKE_IMAGE
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3

work=$(mktemp -d /tmp/repairveld-display.XXXXXX)
socket="repairveld-display-$$"
board_pid=
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

"$make_image" --sizes 2500,40000,12345 "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }

# The program redraws within a fifth of a second of a resize; the captures of the second
# after it (a busy machine's margin) may still show the line tmux wrapped.
settle_captures=5

# Reads the screens written to $work/screens (one capture a file, the last one the whole
# history joined) and checks them for a terminal of COLS columns; RESIZED_AT: the capture
# from which on the terminal had its last width (0: never resized).
check_screens() {
    python3 - "$work/screens" "$1" "$2" "$settle_captures" <<'PY'
import os, re, sys
folder, columns, resized_at, settle = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
names = sorted(os.listdir(folder))
captures = [open(os.path.join(folder, n), encoding="utf-8").read().split("\n") for n in names]
history = captures.pop()
problems = []
stages = {"Первый загрузчик", "Основной образ", "Заполнение", "Отправлено"}
status_seen = 0
stages_seen = set()
for index, rows in enumerate(captures):
    rows = [row.rstrip() for row in rows if row.strip()]
    if not rows or "EXIT=" in "".join(rows) or resized_at - settle <= index < resized_at:
        continue
    last = rows[-1]
    # A capture may fall between the summary line and the shell's EXIT line.
    if "Б/с" not in last or last.startswith(("Исправлено", "Не исправлено")):
        continue
    status_seen += 1
    if index >= resized_at and len(last) > columns - 1:
        problems.append("status line of %d columns: %s" % (len(last), last))
    stage = next((s for s in stages if last.startswith(s)), None)
    if stage is None:
        problems.append("no stage in words: " + last)
    stages_seen.add(stage)
    for rate in re.findall(r"(\d+) Б/с", last):
        if int(rate) > 11520:
            problems.append("rate above the line's: " + last)
    if not re.search(r"\d+%", last) or not re.search(r"\d+/54845 Б", last):
        problems.append("no percent or bytes: " + last)
    if "[" in last and "]" not in last:
        problems.append("bar cut: " + last)
    if sum("Б/с" in row for row in rows) > 1 and resized_at == 0:
        problems.append("more than one status line on the screen:\n" + "\n".join(rows))
if status_seen < 5:
    problems.append("the status line was seen only %d times" % status_seen)
if "Основной образ" not in stages_seen:
    problems.append("main image stage never seen: %s" % stages_seen)
text = "\n".join(history)
if resized_at == 0:
    for row in history:
        if len(row.rstrip()) > columns - 1:
            problems.append("a line wider than the terminal: " + row)
    leftover = [row for row in history if "осталось" in row]
    if leftover:
        problems.append("status lines left in the scrollback:\n" + "\n".join(leftover))
summaries = [row for row in history if row.startswith("Исправлено: 54845 Б за ")]
if len(summaries) != 1:
    problems.append("summary lines: %s" % summaries)
elif not re.search(r"в среднем (\d+) Б/с", summaries[0]) or \
        int(re.search(r"в среднем (\d+) Б/с", summaries[0]).group(1)) > 11520:
    problems.append("summary without a line rate: " + summaries[0])
if "блоки" in text:
    problems.append("old chunk counter shown")
if "EXIT=0" not in text:
    problems.append("repairveld did not end with status 0")
for problem in problems:
    print("  " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
}

# run_in_tmux NAME COLS ROWS [RESIZE_COLS RESIZE_ROWS]
run_in_tmux() {
    local name=$1 cols=$2 rows=$3 resize_cols=${4:-} resize_rows=${5:-}
    rm -rf "$work/screens" "$work/board"
    mkdir -p "$work/screens"
    "$boardsim" --paced --link "$work/board" --timeout 30 >/dev/null 2>"$work/board.log" &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$work/board" ] && break
        sleep 0.05
    done
    tmux -L "$socket" -f /dev/null new-session -d -x "$cols" -y "$rows" \
        "'$repairveld' --port '$work/board' --image '$work/image_repair.bin' --yes; echo EXIT=\$?; sleep 600"
    local capture=0 resized_at=0 ended=false
    for _ in $(seq 240); do
        sleep 0.25
        capture=$((capture + 1))
        tmux -L "$socket" capture-pane -p >"$work/screens/$(printf %04d $capture)"
        if grep -q "EXIT=" "$work/screens/$(printf %04d $capture)"; then
            ended=true
            break
        fi
        if [ -n "$resize_cols" ] && [ "$resized_at" -eq 0 ] &&
            grep -q "Основной образ" "$work/screens/$(printf %04d $capture)"; then
            tmux -L "$socket" resize-window -x "$resize_cols" -y "$resize_rows"
            resized_at=$((capture + settle_captures))
            cols=$resize_cols
        fi
    done
    tmux -L "$socket" capture-pane -p -J -S - >"$work/screens/9999"
    tmux -L "$socket" kill-server 2>/dev/null
    wait "$board_pid" 2>/dev/null
    board_pid=
    if ! $ended; then
        fail "$name: repairveld did not end"
        tail -n 5 "$work/screens/9999" >&2
    elif check_screens "$cols" "$resized_at"; then
        pass "$name"
    else
        fail "$name"
        echo "  the last screen:" >&2
        grep -v '^$' "$work/screens/9999" | tail -n 4 >&2
    fi
}

run_in_tmux "80x24" 80 24
run_in_tmux "120x40" 120 40
run_in_tmux "120x40 narrowed to 80x24 in the middle" 120 40 80 24

checks_end "display in tmux"
