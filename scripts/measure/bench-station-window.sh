#!/bin/bash
# How the bench window keeps up with a bench, under 64-bit Wine: BOARDS simulated boards
# (default 16) paced at the line rate of 115200 8N1, each repaired with a 1 MB image, all at
# once, by one RepairVELDBench.exe started with /yes /boards BOARDS. Every board's repair time
# as a ratio of its line-rate floor (the bytes both ways at 11,520 bytes/s), and the CPU the
# window's process used, per board, in percent of one core (as its parent learns it when it
# has ended: the program, Wine's code in it and its start), and of it the window's own thread.
# Prints a Markdown row like scripts/measure/bench-station.sh's. Not a test: the figures depend
# on the machine.
#   scripts/measure/bench-station-window.sh [--console] [BOARDS]
# --console measures repairveld.exe --station on the same boards under the same Wine instead:
# what the station, the runs and Wine's serial lines cost without a window. The program
# measured is the build's, or REPAIRVELD_MEASURE_EXE when set (an earlier build, to compare).
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/wine/wine-env.sh
. "$root/scripts/wine/wine-env.sh"
wine_env_use_build win64
wine_hide_system_serial_ports "${BASH_SOURCE[0]}" "$@"

console=no
if [ "${1:-}" = --console ]; then
    console=yes
    shift
fi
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
if [ "$console" = yes ]; then
    program=${REPAIRVELD_MEASURE_EXE:-$root/build/win64/cli/repairveld.exe}
else
    program=${REPAIRVELD_MEASURE_EXE:-$root/build/win64/bench/RepairVELDBench.exe}
fi
cp "$program" "$work/"
"$root/build/linux/tools/make_image/make_image" --sizes "$(IFS=,; echo "${segments[*]}")" \
    "$work/image_repair.bin" >/dev/null

wine_env_setup "$root/build/win64"
unset DISPLAY
wine_start_xvfb
wine_use_virtual_desktop
wine_restart_server
maps=()
ports=""
port_options=()
for n in $(seq "$size"); do
    "$root/build/linux/tools/boardsim/boardsim" --paced --link "$work/board$n" --timeout 600 \
        --open-timeout 600 >/dev/null 2>"$work/board$n.log" &
    board_pids+=($!)
    maps+=("COM$((n + 20))=$work/board$n")
    ports="$ports${ports:+,}\\\\.\\COM$((n + 20))"
    port_options+=(--port "\\\\.\\COM$((n + 20))")
done
for n in $(seq "$size"); do
    while [ ! -L "$work/board$n" ]; do sleep 0.05; done
done
wine_map_com_ports "${maps[@]}"

wine_command
records=$(wine_windows_path "$work/records.jsonl")
if [ "$console" = yes ]; then
    measured=("$(wine_windows_path "$work/$(basename "$program")")" --station "${port_options[@]}"
        --yes --boards "$size" --record "$records")
    front_end="console station (64-bit Wine)"
else
    measured=("$(wine_windows_path "$work/$(basename "$program")")" /ports "$ports" /yes
        /boards "$size" /records "$records")
    front_end="bench window (64-bit Wine)"
fi
# The program's own CPU as its parent learns it at its end; and, read from /proc every half
# second while it runs, the CPU of its main thread alone (the window's, or the console's
# loop): what the front end itself costs beside the station's threads and Wine's serial lines.
python3 - "$work/usage" "$(basename "$program")" env LC_ALL="$WINE_LOCALE" \
    "${WINE_COMMAND[@]}" "${measured[@]}" >"$work/program.out" <<'PY'
import os, resource, subprocess, sys, time
name = sys.argv[2][:15]
tick = os.sysconf("SC_CLK_TCK")

def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                fields = open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found

def main_thread_seconds(root):
    pending = [root]
    while pending:
        pid = pending.pop()
        try:
            if open("/proc/%d/comm" % pid).read().strip() == name:
                fields = open("/proc/%d/task/%d/stat" % (pid, pid)).read().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / tick
        except OSError:
            pass
        pending.extend(children(pid))
    return None

start = time.monotonic()
child = subprocess.Popen(sys.argv[3:], stdin=subprocess.DEVNULL)
main_thread = 0.0
while child.poll() is None:
    seen = main_thread_seconds(child.pid)
    main_thread = seen if seen is not None else main_thread
    time.sleep(0.5)
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
open(sys.argv[1], "w").write("%f %f %d %f\n" % (usage.ru_utime + usage.ru_stime, wall,
                                                child.returncode, main_thread))
PY
for pid in "${board_pids[@]}"; do
    wait "$pid" || echo "a board did not complete" >&2
done
python3 - "$work" "$size" "$front_end" "${segments[@]}" <<'PY'
import json, sys
work, size, front_end = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s1, s2, s3 = (int(v) for v in sys.argv[4:7])
# Host to board: 'A', 'U3', address and size, segment 1, 'p', address and size, segment 2,
# "Fill", address and size, segment 3; board to host: the nine prompts.
line_bytes = 1 + 2 + 8 + s1 + 1 + 8 + s2 + 4 + 8 + s3 + 9
floor = line_bytes / 11520.0
records = [json.loads(line) for line in open(work + "/records.jsonl", encoding="utf-8")]
cpu, wall, status, main_thread = open(work + "/usage").read().split()
cpu, wall, main_thread = float(cpu), float(wall), float(main_thread)
ratios = [r["duration_seconds"] / floor for r in records if r["outcome"] == "repaired"]
print("| front end | boards | repair time / floor: worst | mean | CPU per board (% of one core) | of it the main thread | wall time | exit code |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
if len(ratios) != size:
    print("| %s | %d | %d of %d boards repaired | | | | | %s |" % (front_end, size, len(ratios),
                                                                size, status))
else:
    print("| %s | %d | %.4f | %.4f | %.2f | %.2f | %.1f s | %s |" % (
        front_end, size, max(ratios), sum(ratios) / size, 100.0 * cpu / wall / size,
        100.0 * main_thread / wall / size, wall, status))
print()
print("Line-rate floor of one board: %.1f s" % floor)
PY
