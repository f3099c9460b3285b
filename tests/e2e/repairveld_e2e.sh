#!/usr/bin/env bash
# repairveld against the simulated board on a pseudo-terminal: the success log in its
# order with the segments received byte for byte, and the failing ends with their texts,
# exit status 1 and the port free again afterwards.
# Usage: repairveld_e2e.sh REPAIRVELD BOARDSIM MAKE_IMAGE
set -uo pipefail

repairveld=$1
boardsim=$2
make_image=$3

work=$(mktemp -d /tmp/repairveld-e2e.XXXXXX)
board_pid=
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

mkdir -p "$work/sent"
"$make_image" --sizes 2500,30000,12345 --segment-dir "$work/sent" "$work/image_repair.bin" >/dev/null ||
    { echo "make_image failed" >&2; exit 1; }

# Starts the board with the given options on $work/board.
start_board() {
    rm -rf "$work/received" "$work/board"
    "$boardsim" --link "$work/board" --save-dir "$work/received" --timeout 30 "$@" \
        >"$work/board.out" 2>"$work/board.log" &
    board_pid=$!
    for _ in $(seq 100); do
        [ -L "$work/board" ] && return 0
        sleep 0.05
    done
    echo "boardsim did not start" >&2
    cat "$work/board.log" >&2
    return 1
}

# Waits for the board's verdict (its own limits end it) and gives its exit status.
board_status() {
    local status=0
    ended_within 60 "$board_pid" || status=$?
    board_pid=
    return $status
}

# Runs repairveld on the board with the given extra options; stdout, stderr, exit status.
run_repair() {
    run_status=0
    "$repairveld" --port "$work/board" --yes "$@" >"$work/log.txt" 2>"$work/messages.txt" \
        </dev/null || run_status=$?
}

# The log of a complete run of the image above on the board's link (the handle's number
# stands as NUMBER).
complete_log() {
    local log
    log=$(<"$(dirname "$0")/complete_log_2500_30000_12345.txt")
    printf '%s\n' "${log//@PORT@/"$work/board"}"
}

# The port opens again after a run: nobody holds it.
port_is_free() {
    flock -n "$work/board" true
}

# Success: the log in its order, segments byte for byte, exit status 0.
start_board || exit 1
run_repair --image "$work/image_repair.bin"
complete_log >"$work/expected.txt"
sed -E 's/^m_hPort = [0-9]+$/m_hPort = NUMBER/' "$work/log.txt" >"$work/log-normalised.txt"
if diff -u "$work/expected.txt" "$work/log-normalised.txt"; then
    pass "success log"
else
    fail "success log differs"
fi
[ "$run_status" -eq 0 ] && pass "success exit status" || fail "success exit status $run_status"
grep -qx "Прошика ПО ОК" "$work/messages.txt" && pass "success message" ||
    fail "success message: $(cat "$work/messages.txt")"
grep -q $'\033' "$work/messages.txt" && fail "bars drawn off a terminal" || pass "no bars off a terminal"
board_status && pass "board saw a correct exchange" || fail "board: $(tail -n 1 "$work/board.log")"
for k in 1 2 3; do
    cmp -s "$work/sent/segment$k.bin" "$work/received/segment$k.bin" &&
        pass "segment $k byte for byte" || fail "segment $k differs"
done

# Failing boards: the log's last lines, the message, exit status 1, the port free again, and
# the board stopped at its fault with the host behaving as it should (boardsim's status 3).
check_failure() {
    local name=$1 expected_tail=$2
    shift 2
    start_board "$@" || { fail "$name: the board did not start"; return; }
    run_repair --image "$work/image_repair.bin"
    local lines
    lines=$(printf '%s\n' "$expected_tail" | wc -l)
    if [ "$(tail -n "$lines" "$work/log.txt")" == "$expected_tail" ]; then
        pass "$name: log ends with the reason"
    else
        fail "$name: log ends with: $(tail -n "$lines" "$work/log.txt")"
    fi
    [ "$run_status" -eq 1 ] && pass "$name: exit status 1" || fail "$name: exit status $run_status"
    grep -qx "Ошибка записи данных" "$work/messages.txt" && pass "$name: failure message" ||
        fail "$name: message $(cat "$work/messages.txt")"
    port_is_free && pass "$name: port free again" || fail "$name: port still held"
    local board=0
    board_status || board=$?
    [ "$board" -eq 3 ] && pass "$name: the board saw the host give up" ||
        fail "$name: board status $board: $(tail -n 1 "$work/board.log")"
}

check_failure "silence at prompt 6" "Found 'o'
Timeout error
Закрыли порт" --silent-at 6
check_failure "wrong byte at prompt 3" "Sending 'U3'
Error BootID receive = '?'
Закрыли порт" --wrong-byte-at 3
check_failure "identification text" "Sending size = 30000
Error Reading byte < 20 '13' i = 5
Закрыли порт" --id-text-at '5:BOOT!\r\n'

# Missing image: the open-failure text, then the closed port.
start_board || exit 1
run_repair --image "$work/missing/image_repair.bin"
expected="Ошибка открытия файла 1 '$work/missing/image_repair.bin'
'
Закрыли порт"
[ "$(tail -n 3 "$work/log.txt")" == "$expected" ] && pass "missing image log" ||
    fail "missing image log: $(tail -n 3 "$work/log.txt")"
[ "$run_status" -eq 1 ] && pass "missing image exit status" || fail "missing image status $run_status"
port_is_free && pass "missing image: port free again" || fail "missing image: port held"

# A port that another program holds does not open. The holder marks when it has the lock
# and keeps it until its mark is taken away.
flock "$work/board" sh -c 'touch "$1"; while [ -e "$1" ]; do sleep 0.05; done' holder \
    "$work/held" &
holder=$!
within 10 test -e "$work/held" || fail "held port: the holder did not take the lock"
run_repair --image "$work/image_repair.bin"
expected="Выбран порт '$work/board'
m_hPort = -1
Ошибка открытия '$work/board'"
[ "$(cat "$work/log.txt")" == "$expected" ] && pass "held port log" ||
    fail "held port log: $(cat "$work/log.txt")"
[ "$run_status" -eq 1 ] && pass "held port exit status" || fail "held port status $run_status"
rm -f "$work/held"
wait "$holder"
kill "$board_pid" 2>/dev/null
wait "$board_pid" 2>/dev/null
board_pid=

checks_end "repairveld end to end"
