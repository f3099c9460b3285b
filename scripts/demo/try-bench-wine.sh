#!/bin/bash
# The bench window under Wine with four simulated boards, as a technician at a bench sees it:
# builds the win64 programs and the boards, puts RepairVELDBench.exe beside a generated
# image_repair.bin, maps COM3 to COM6 to four paced boards powered on one after another, and
# starts the bench on them. On your X display (DISPLAY set) you answer each row's key prompt
# with its button, its key or Enter, and close the window when you are done; without a
# display it runs on a virtual one with /yes /boards 4, closes by itself, and leaves pictures
# of itself in build/try-bench/. The boards' reports and the records follow.
#   scripts/demo/try-bench-wine.sh
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/wine/wine-env.sh
. "$root/scripts/wine/wine-env.sh"
wine_hide_system_serial_ports "${BASH_SOURCE[0]}" "$@"

"$root/scripts/setup.sh" || exit 1
for preset in win64 linux; do
    (cd "$root" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j 2 >/dev/null) || { echo "build $preset failed"; exit 1; }
done

try=$root/build/try-bench
rm -rf "$try"
mkdir -p "$try/program"
cp "$root/build/win64/bench/RepairVELDBench.exe" "$try/program/"
"$root/build/linux/tools/make_image/make_image" --sizes 2500,60000,12345 \
    "$try/program/image_repair.bin" >/dev/null

boards=()
cleanup() {
    local pid
    for pid in "${boards[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wine_env_cleanup
}
trap cleanup EXIT

interactive=yes
[ -n "${DISPLAY:-}" ] || interactive=no
wine_env_setup "$root/build/win64"
wine_start_xvfb
[ "$interactive" = yes ] || wine_use_virtual_desktop
maps=()
for n in 1 2 3 4; do
    "$root/build/linux/tools/boardsim/boardsim" --paced --link "$try/board$n" \
        --start-delay $((n * 1500)) --timeout 600 >/dev/null 2>"$try/board$n.log" &
    boards+=($!)
    maps+=("COM$((n + 2))=$try/board$n")
done
for n in 1 2 3 4; do
    for _ in $(seq 50); do
        [ -L "$try/board$n" ] && break
        sleep 0.1
    done
done
wine_map_com_ports "${maps[@]}"

arguments=(/ports COM3,COM4,COM5,COM6 /records "$(wine_windows_path "$try/records.jsonl")")
if [ "$interactive" = yes ]; then
    echo "RepairVELDBench.exe runs on display $DISPLAY with four boards on COM3 to COM6."
    echo "Answer each row's key prompt (its button, its key or Enter); close the window to end."
    wine_exec "$(wine_windows_path "$try/program/RepairVELDBench.exe")" "${arguments[@]}"
else
    wine_exec "$(wine_windows_path "$try/program/RepairVELDBench.exe")" "${arguments[@]}" \
        /yes /boards 4 &
    bench=$!
    for moment in 3 9; do
        sleep "$moment"
        import -window root -display "$DISPLAY" -crop "$WINE_DESKTOP_SIZE+0+0" \
            "$try/bench-$moment-s.png" 2>/dev/null
    done
    wait "$bench"
    echo "RepairVELDBench.exe ended with exit code $? (0: every board repaired);" \
        "pictures in $try"
fi
echo "The boards' reports:"
for n in 1 2 3 4; do
    echo "  board $n: $(tail -n 1 "$try/board$n.log")"
done
[ -s "$try/records.jsonl" ] && python3 - "$try/records.jsonl" <<'PY'
import json, sys
for record in (json.loads(line) for line in open(sys.argv[1], encoding="utf-8")):
    print("record: slot %d, %s, %s in %.1f s" % (record["slot"], record["port"]["name"],
                                               record["outcome"], record["duration_seconds"]))
PY
