#!/usr/bin/env bash
# The program's main job without a board: repairveld repairs the simulated board on a
# pseudo-terminal with a generated image. With a terminal on standard input the key prompt
# waits for Enter, as at a real station; otherwise it is answered at once.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target repairveld boardsim make_image >/dev/null

bin=build/linux
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo/sent" "$demo/received"
"$bin/tools/make_image/make_image" --sizes 2500,30000,12345 --segment-dir "$demo/sent" \
    "$demo/image_repair.bin" >/dev/null

"$bin/tools/boardsim/boardsim" --paced --link "$demo/board" --save-dir "$demo/received" \
    --timeout 60 >"$demo/boardsim.out" 2>"$demo/boardsim.log" &
board=$!
trap 'kill $board 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "$demo/board" ] && break
    sleep 0.1
done

answer=(--yes)
[ -t 0 ] && answer=()
echo "repairveld --port $demo/board --image $demo/image_repair.bin ${answer[*]}" >&2
status=0
"$bin/cli/repairveld" --port "$demo/board" --image "$demo/image_repair.bin" "${answer[@]}" ||
    status=$?

board_status=0
wait $board || board_status=$?
trap - EXIT
echo >&2
echo "repairveld exit status: $status; the simulated board's verdict:" >&2
tail -n 1 "$demo/boardsim.log" >&2
for k in 1 2 3; do
    if cmp -s "$demo/sent/segment$k.bin" "$demo/received/segment$k.bin"; then
        echo "segment $k: received byte for byte" >&2
    else
        echo "segment $k: DIFFERS from the image" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && [ "$board_status" -eq 0 ]
