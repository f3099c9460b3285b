#!/usr/bin/env bash
# A bench of four simulated boards repaired at once by one station, as a service technician
# runs it: each board on its own pseudo-terminal, paced at the line rate, the screen one line
# a slot. With a terminal on standard input the operator answers each slot's key prompt with
# the slot's key; otherwise --yes answers them. The boards' verdicts and the records follow.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target repairveld boardsim make_image >/dev/null

bin=build/linux
demo=build/station-demo
rm -rf "$demo"
mkdir -p "$demo/sent"
"$bin/tools/make_image/make_image" --sizes 2500,60000,12345 --segment-dir "$demo/sent" \
    "$demo/image_repair.bin" >/dev/null

boards=()
cleanup() {
    local pid
    for pid in "${boards[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
ports=()
for n in 1 2 3 4; do
    # Boards powered on one after another, as the technician connects them.
    "$bin/tools/boardsim/boardsim" --paced --link "$demo/board$n" --save-dir "$demo/got$n" \
        --start-delay $((n * 700)) --timeout 120 >/dev/null 2>"$demo/board$n.log" &
    boards+=($!)
    ports+=(--port "$demo/board$n")
done
for n in 1 2 3 4; do
    while [ ! -L "$demo/board$n" ]; do sleep 0.05; done
done

answer=(--yes)
[ -t 0 ] && answer=()
echo "repairveld --station ${ports[*]} --boards 4 --record $demo/records.jsonl ${answer[*]}" >&2
status=0
"$bin/cli/repairveld" --station "${ports[@]}" --boards 4 --image "$demo/image_repair.bin" \
    --record "$demo/records.jsonl" "${answer[@]}" || status=$?

echo >&2
for n in 1 2 3 4; do
    board_status=0
    wait "${boards[$((n - 1))]}" || board_status=$?
    same=yes
    for k in 1 2 3; do
        cmp -s "$demo/sent/segment$k.bin" "$demo/got$n/segment$k.bin" || same=no
    done
    echo "board $n: $(tail -n 1 "$demo/board$n.log" | sed 's/.*summary: //'); segments received whole: $same" >&2
    [ "$board_status" -eq 0 ] && [ "$same" = yes ] || status=1
done
trap - EXIT
python3 - "$demo/records.jsonl" <<'PY' >&2
import json, sys
for record in (json.loads(line) for line in open(sys.argv[1])):
    print("record: slot %d, %s, %s in %.1f s" % (record["slot"], record["port"]["name"],
                                               record["outcome"], record["duration_seconds"]))
PY
echo "station exit status: $status" >&2
[ "$status" -eq 0 ]
