#!/bin/bash
# Measures how fast a repair of about 1 MB goes against the simulated board without pacing,
# against the floor that the line sets (1,019,520 bytes of segments at 11,520 bytes/s: 88.5 s):
# through the window (RepairVELDLoader.exe, driven by uidriver --timed-repair) and through
# the command line (repairveld.exe) of a Windows build under Wine, and, as the reference
# without Wine, the Linux repairveld.
#   scripts/measure/measure-repair-rate.sh [SETTING...]
# Settings: linux, win64 (wine64), win32 (the i386 root's Wine as the machine runs it:
# native or emulated), win32-qemu (the same under qemu even where the kernel runs i386
# programs; Linux 6.7 or later). Default: all four. Each line of the table gives the time of
# the repair without the operator's answer at the key prompt, the rate of segment 2 (1 MB),
# both as the board saw them, and the time over the floor. Work files: build/measure/.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
sizes=2500,1000000,17020
segment_bytes=1019520
line_rate=11520
linux_build=$root/build/linux
work_root=$root/build/measure

say() {
    printf '== %s\n' "$*" >&2
}

build() {
    local preset=$1
    shift
    (cd "$root" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j2 "$@" >/dev/null) || { say "build $preset failed"; exit 1; }
}

# The board's log: seconds from its start at the open, at segment 2's size (after the key
# prompt), at segment 2's end and at the close; and how long the operator took to answer.
board_times() {
    local log=$1
    awk '
        function at(line) { sub(/^boardsim: \[ */, "", line); sub(/\].*/, "", line); return line + 0 }
        /the host opened the port/ { opened = at($0) }
        /step 4:/ { asked = at($0); s = $0; sub(/.*\(/, "", s); sub(/ s after the prompt.*/, "", s); answer = s + 0 }
        /step 5:.*segment 2/ { segment = at($0) }
        /the host closed the port/ { closed = at($0) }
        END { if (closed == 0 || segment == 0) exit 1; printf "%.3f %.3f\n", closed - opened - answer, segment - asked }
    ' "$log"
}

# Prints one line of the table: SETTING FRONT-END from the board's log.
report() {
    local setting=$1 front=$2 log=$3 times net segment
    if ! times=$(board_times "$log"); then
        printf '%-11s %-12s failed: %s\n' "$setting" "$front" "$(tail -n 1 "$log")"
        return
    fi
    read -r net segment <<<"$times"
    awk -v s="$setting" -v f="$front" -v net="$net" -v seg="$segment" -v bytes="$segment_bytes" \
        -v rate="$line_rate" 'BEGIN {
            floor = bytes / rate
            printf "%-11s %-12s %8.1f s  %8.0f bytes/s  %5.2f x the floor (%.1f s)\n",
                s, f, net, 1000000 / seg, net / floor, floor }'
}

# Starts boardsim on LINK without pacing; board_pid.
start_board() {
    local link=$1 log=$2
    "$linux_build/tools/boardsim/boardsim" --link "$link" --open-timeout 900 --timeout 900 \
        --expect-sizes "$sizes" >/dev/null 2>"$log" &
    board_pid=$!
    local tries=100
    while [ ! -e "$link" ] && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

measure_linux() {
    local work=$work_root/linux
    rm -rf "$work" && mkdir -p "$work"
    "$linux_build/tools/make_image/make_image" --sizes "$sizes" "$work/image_repair.bin" >/dev/null
    start_board "$work/board" "$work/cli.board"
    "$linux_build/cli/repairveld" --port "$work/board" --image "$work/image_repair.bin" --yes \
        >/dev/null 2>&1 </dev/null
    wait "$board_pid"
    report linux command-line "$work/cli.board"
}

# Runs in the private namespace of wine-env.sh, for one Windows build.
measure_windows() {
    local setting=$1 preset=${1%-qemu}
    # shellcheck source=scripts/wine/wine-env.sh
    . "$root/scripts/wine/wine-env.sh"
    wine_env_use_build "$preset"
    wine_hide_system_serial_ports "${BASH_SOURCE[0]}" --one "$setting"

    local win_build=$root/build/$preset work=$work_root/$setting
    rm -rf "$work" && mkdir -p "$work"
    wine_env_setup "$win_build" "$work"
    trap 'kill "$board_pid" 2>/dev/null; wine_env_cleanup' EXIT
    unset DISPLAY
    wine_start_xvfb
    wine_use_virtual_desktop >/dev/null
    cp "$win_build/app/RepairVELDLoader.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$win_build/cli/repairveld.exe" "$work/"
    "$linux_build/tools/make_image/make_image" --sizes "$sizes" "$work/image_repair.bin" >/dev/null
    wine_map_com_ports "COM21=$work/board"

    start_board "$work/board" "$work/window.board"
    wine_exec_within 1900 "$work/uidriver.exe" --app "$(wine_windows_path "$work/RepairVELDLoader.exe")" \
        --board-port '\\.\COM21' --sizes "$sizes" --timed-repair 1800 >"$work/uidriver.log" 2>&1
    wait "$board_pid"
    report "$setting" window "$work/window.board"

    start_board "$work/board" "$work/cli.board"
    # Not to /dev/null: Wine's C runtime takes a character device for a terminal, and the
    # bars drawn there would be measured too.
    wine_exec_within 1900 "$work/repairveld.exe" --port '\\.\COM21' --yes >"$work/cli.log" \
        2>"$work/cli.messages" </dev/null
    wait "$board_pid"
    report "$setting" command-line "$work/cli.board"
}

if [ "${1:-}" = --one ]; then
    [ "$2" = win32-qemu ] && export REPAIRVELD_EMU32=qemu
    measure_windows "$2"
    exit 0
fi

settings=("$@")
[ ${#settings[@]} -gt 0 ] || settings=(linux win64 win32 win32-qemu)
build linux --target boardsim make_image repairveld
for setting in "${settings[@]}"; do
    case $setting in
    linux) ;;
    win64 | win32 | win32-qemu) build "${setting%-qemu}" ;;
    *) say "no such setting: $setting"; exit 2 ;;
    esac
done
printf '%-11s %-12s %10s  %14s  %s\n' setting front-end "repair" "segment 2" "over the floor"
for setting in "${settings[@]}"; do
    say "measuring $setting"
    case $setting in
    linux) measure_linux ;;
    *) bash "${BASH_SOURCE[0]}" --one "$setting" ;;
    esac
done
