#!/usr/bin/env bash
# How the station keeps up with a bench: 1, 4, 8 and 16 simulated boards paced at the line
# rate of 115200 8N1, each repaired with a 1 MB image, all at once. For each bench size:
# every board's repair time as a ratio of its line-rate floor (the bytes both ways at
# 11,520 bytes/s), and the CPU the station used, per board, in percent of one core.
#   scripts/measure/bench-station.sh [SIZES...]     (default: 1 4 8 16)
# Prints a Markdown table. Takes about 95 s a bench size. Not a test: the figures depend on
# the machine and what else runs on it.
set -euo pipefail
cd "$(dirname "$0")/../.."

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 4 8 16)

scripts/setup.sh >/dev/null
cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target repairveld boardsim make_image >/dev/null
bin=build/linux

work=$(mktemp -d /tmp/repairveld-bench.XXXXXX)
board_pids=()
cleanup() {
    local pid
    for pid in "${board_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# 1 MB in all: a 16 KB first loader, the main image, a 16 KB fill.
segments=(16384 1015808 16384)
"$bin/tools/make_image/make_image" --sizes "$(IFS=,; echo "${segments[*]}")" \
    "$work/image_repair.bin" >/dev/null

echo "| boards | repair time / line-rate floor: worst | mean | station CPU per board (% of one core) | station wall time |"
echo "|---:|---:|---:|---:|---:|"
for size in "${sizes[@]}"; do
    ports=()
    board_pids=()
    for n in $(seq "$size"); do
        "$bin/tools/boardsim/boardsim" --paced --link "$work/board$n" --timeout 600 \
            >/dev/null 2>"$work/board$n.log" &
        board_pids+=($!)
        ports+=(--port "$work/board$n")
    done
    for n in $(seq "$size"); do
        while [ ! -L "$work/board$n" ]; do sleep 0.05; done
    done
    rm -f "$work/records.jsonl"
    # The station's own CPU time, as its parent learns it when it has ended.
    python3 - "$work/usage" "$bin/cli/repairveld" --station "${ports[@]}" --boards "$size" \
        --yes --image "$work/image_repair.bin" --record "$work/records.jsonl" <<'PY' >/dev/null
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[2:], stdin=subprocess.DEVNULL)
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
open(sys.argv[1], "w").write("%f %f\n" % (usage.ru_utime + usage.ru_stime, wall))
PY
    for pid in "${board_pids[@]}"; do
        wait "$pid" || echo "a board did not complete: $(cat "$work"/board*.log | tail -n 3)" >&2
    done
    python3 - "$work" "$size" "${segments[@]}" <<'PY'
import json, sys
work, size = sys.argv[1], int(sys.argv[2])
s1, s2, s3 = (int(v) for v in sys.argv[3:6])
# Host to board: 'A', 'U3', address and size, segment 1, 'p', address and size, segment 2,
# "Fill", address and size, segment 3; board to host: the nine prompts.
line_bytes = 1 + 2 + 8 + s1 + 1 + 8 + s2 + 4 + 8 + s3 + 9
floor = line_bytes / 11520.0
records = [json.loads(line) for line in open(work + "/records.jsonl")]
cpu, wall = (float(v) for v in open(work + "/usage").read().split())
ratios = [r["duration_seconds"] / floor for r in records if r["outcome"] == "repaired"]
if len(ratios) != size:
    print("| %d | %d of %d boards repaired | | | |" % (size, len(ratios), size))
else:
    print("| %d | %.4f | %.4f | %.2f | %.1f s |" % (size, max(ratios), sum(ratios) / size,
                                                 100.0 * cpu / wall / size, wall))
PY
done
echo
echo "Line-rate floor of one board: $(python3 -c "print('%.1f s' % ((1+2+8+${segments[0]}+1+8+${segments[1]}+4+8+${segments[2]}+9)/11520))")"
