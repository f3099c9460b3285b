#!/bin/bash
# Try the Windows program under Wine with the simulated board on COM3: builds the win64
# program and the board, puts RepairVELDLoader.exe beside a generated image_repair.bin and
# starts it on your X display (on a virtual one when DISPLAY is not set). Choose COM3 in the
# list and press the repair button; the board's report is printed when the window closes.
#   scripts/demo/try-wine.sh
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

try=$root/build/try-wine
rm -rf "$try"
mkdir -p "$try/program" "$try/received"
cp "$root/build/win64/app/RepairVELDLoader.exe" "$try/program/"
"$root/build/linux/tools/make_image/make_image" "$try/program/image_repair.bin" >/dev/null

board_pid=""
cleanup() {
    [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
    wine_env_cleanup
}
trap cleanup EXIT

wine_env_setup "$root/build/win64"
wine_start_xvfb
"$root/build/linux/tools/boardsim/boardsim" --paced --link "$try/board" \
    --save-dir "$try/received" >/dev/null 2>"$try/boardsim.log" &
board_pid=$!
for _ in $(seq 50); do
    [ -L "$try/board" ] && break
    sleep 0.1
done
wine_map_com_ports "COM3=$try/board"

echo "RepairVELDLoader.exe runs on display $DISPLAY; the board is on COM3. Close the window to end."
wine_exec "$(wine_windows_path "$try/program/RepairVELDLoader.exe")"
echo "The board's report:"
tail -n 1 "$try/boardsim.log"
