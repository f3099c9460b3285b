#!/bin/bash
# How the bench window keeps up with a bench, under 64-bit Wine: BOARDS simulated boards
# (default 16) paced at the line rate of 115200 8N1, each repaired with a 1 MB image, all at
# once, by one RepairVELDBench.exe started with /yes /boards BOARDS. Every board's repair time
# as a ratio of its line-rate floor (the bytes both ways at 11,520 bytes/s), and the CPU the
# window's process used, per board, in percent of one core (as its parent learns it when it
# has ended: the program, Wine's code in it and its start). Prints a Markdown row like
# scripts/measure/bench-station.sh's. Not a test: the figures depend on the machine.
#   scripts/measure/bench-station-window.sh [BOARDS]
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/wine/wine-env.sh
. "$root/scripts/wine/wine-env.sh"
wine_env_use_build win64
wine_hide_system_serial_ports "${BASH_SOURCE[0]}" "$@"

size=${1:-16}
"$root/scripts/setup.sh" >/dev/null || exit 1
for preset in win64 linux; do
    (cd "$root" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j 2 >/dev/null) || { echo "build $preset failed"; exit 1; }
done

work=$root/build/bench-window
rm -rf "$work"
mkdir -p "$work"
board_pids=()
cleanup() {
    local pid
    for pid in "${board_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wine_env_cleanup
}
trap cleanup EXIT

# 1 MB in all: a 16 KB first loader, the main image, a 16 KB fill.
segments=(16384 1015808 16384)
cp "$root/build/win64/bench/RepairVELDBench.exe" "$work/"
"$root/build/linux/tools/make_image/make_image" --sizes "$(IFS=,; echo "${segments[*]}")" \
    "$work/image_repair.bin" >/dev/null

wine_env_setup "$root/build/win64"
unset DISPLAY
wine_start_xvfb
wine_use_virtual_desktop
wine_restart_server
maps=()
ports=""
for n in $(seq "$size"); do
    "$root/build/linux/tools/boardsim/boardsim" --paced --link "$work/board$n" --timeout 600 \
        --open-timeout 600 >/dev/null 2>"$work/board$n.log" &
    board_pids+=($!)
    maps+=("COM$((n + 20))=$work/board$n")
    ports="$ports${ports:+,}\\\\.\\COM$((n + 20))"
done
for n in $(seq "$size"); do
    while [ ! -L "$work/board$n" ]; do sleep 0.05; done
done
wine_map_com_ports "${maps[@]}"

wine_command
python3 - "$work/usage" env LC_ALL="$WINE_LOCALE" "${WINE_COMMAND[@]}" \
    "$(wine_windows_path "$work/RepairVELDBench.exe")" /ports "$ports" /yes /boards "$size" \
    /records "$(wine_windows_path "$work/records.jsonl")" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
status = subprocess.run(sys.argv[2:], stdin=subprocess.DEVNULL).returncode
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
open(sys.argv[1], "w").write("%f %f %d\n" % (usage.ru_utime + usage.ru_stime, wall, status))
PY
for pid in "${board_pids[@]}"; do
    wait "$pid" || echo "a board did not complete" >&2
done
python3 - "$work" "$size" "${segments[@]}" <<'PY'
import json, sys
work, size = sys.argv[1], int(sys.argv[2])
s1, s2, s3 = (int(v) for v in sys.argv[3:6])
# Host to board: 'A', 'U3', address and size, segment 1, 'p', address and size, segment 2,
# "Fill", address and size, segment 3; board to host: the nine prompts.
line_bytes = 1 + 2 + 8 + s1 + 1 + 8 + s2 + 4 + 8 + s3 + 9
floor = line_bytes / 11520.0
records = [json.loads(line) for line in open(work + "/records.jsonl", encoding="utf-8")]
cpu, wall, status = open(work + "/usage").read().split()
cpu, wall = float(cpu), float(wall)
ratios = [r["duration_seconds"] / floor for r in records if r["outcome"] == "repaired"]
print("| boards | repair time / floor: worst | mean | window CPU per board (% of one core) | wall time | exit code |")
print("|---:|---:|---:|---:|---:|---:|")
if len(ratios) != size:
    print("| %d | %d of %d boards repaired | | | | %s |" % (size, len(ratios), size, status))
else:
    print("| %d | %.4f | %.4f | %.2f | %.1f s | %s |" % (size, max(ratios), sum(ratios) / size,
                                                        100.0 * cpu / wall / size, wall, status))
print()
print("Line-rate floor of one board: %.1f s" % floor)
PY
