#!/bin/bash
# A Windows build's tests under Wine, on a virtual X display:
#  1. the build's cross-built GoogleTest suites (ctest), the Win32 port layer on two COM
#     ports that Wine maps to a pair of pseudo-terminals joined by socat;
#  2. end to end: RepairVELDLoader.exe with the board's ports played by tools/boardsim (one
#     complete board, one that falls silent), driven by tests/uidriver like an operator; the
#     segments that the board received are compared with the image, and the records the
#     window appended to the user's records file are read back;
#  3. the command line: repairveld.exe repairs a simulated board and reports a silent one,
#     the port named in other spellings of its COM name; its station repairs a board on a
#     port that is there without ever calling its adapter missing;
#  4. a pulled cable: repairveld.exe against boards that hang up in each segment ends soon
#     after the line goes, with the run's own texts, and tells the adapter was disconnected;
#  5. a long day: repairs one after the other in one window session, the program's handles
#     and GDI and USER objects counted after each and checked to stay flat
#     (scripts/check/wine-long-day.sh runs a longer one);
#  6. the bench window, RepairVELDBench.exe, with four boards at once, driven by uidriver
#     (two complete, one silent, one pulled out and plugged in again with a wrong byte), its
#     rows, totals, a row's log and its records checked; «Отчёт…» writes the records' page,
#     and «Сохранить отчёт…» saves it with its filter chosen;
#  7. the bench window with /boards, ending by itself with the runs' exit code (also with
#     Escape queued as its last run ends), a bench that never started ending with 2, and a
#     long day in it, its objects counted after each board;
#  8. the bench window's settings chosen while a board runs: the window answers throughout,
#     the run ends and is recorded, sixteen rows then stand whole on a 1366x768 screen at
#     96 dpi (and 1920x1080 at 144 dpi), the settings open on the window's work area;
#  9. the bench's watch of its slots: of four slots the one whose boards always fail turns
#     to doubt its cable and adapter, no other; «Проверено» clears it; with /hold (at 144
#     dpi) it takes no board meanwhile.
#   scripts/wine/test-wine.sh [win64|win32] [WIN_BUILD_DIR [LINUX_BUILD_DIR]]
# win64 (the default) runs under the machine's wine64, win32 (the shipping build) under the
# 32-bit Wine of an i386 root, prepared by emu32-setup.sh when missing. The folders default
# to build/<win64|win32> and build/linux; each is configured with its preset when it is not
# yet, and brought up to date. Screenshots of a run and of the About box go to
# WIN_BUILD_DIR/screenshot-run.png and screenshot-about.png, of the bench to
# WIN_BUILD_DIR/bench-asking.png, bench-running.png, bench-end.png, bench-tooltip.png,
# bench-log.png, bench-settings.png, bench-16-rows.png and bench-watch.png.
# REPAIRVELD_WINE_PARTS picks the parts: any of "suites", "end-to-end", "command-line", "pulled-cable", "long-day", "bench",
# "bench-144" (the same at 144 dpi, pictures named bench-*-144dpi.png), "bench-boards",
# "bench-day", "bench-settings", "bench-settings-144", "bench-watch" and "bench-watch-144" (all
# by default);
# REPAIRVELD_LONG_DAY_REPAIRS the repairs of each long day (default 5).
# Debian packages: wine wine64 xvfb socat imagemagick, debootstrap for win32, and the build's
# own.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/wine/wine-env.sh
. "$here/wine-env.sh"

build=win64
case ${1:-} in win64 | win32)
    build=$1
    shift
    ;;
esac
wine_env_use_build "$build"
wine_hide_system_serial_ports "${BASH_SOURCE[0]}" "$build" "$@"

win_build=$(realpath -m "${1:-$root/build/$build}")
linux_build=$(realpath -m "${2:-$root/build/linux}")
work=$win_build/wine-test

# Segment sizes: no multiple of 100, so every segment ends with a short chunk.
image_sizes=2500,30000,12345
silent_prompt=6

background_pids=()
failures=()
# Added to the names of the pictures taken (a resolution of their own).
picture_suffix=""

cleanup() {
    local pid
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wine_env_cleanup
    for pid in "${background_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

say() {
    printf '== %s\n' "$*"
}

fail() {
    printf 'FAIL: %s\n' "$*"
    failures+=("$*")
}

build_preset() {
    local preset=$1 dir=$2
    shift 2
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        (cd "$root" && cmake --preset "$preset" -B "$dir" >/dev/null) || return 1
    fi
    cmake --build "$dir" -j2 "$@" >"$work-$preset-build.log" 2>&1 ||
        { tail -40 "$work-$preset-build.log"; return 1; }
}

# Waits up to `seconds` for every path to exist.
wait_for_paths() {
    local seconds=$1
    shift
    local tries=$((seconds * 10)) path
    for path in "$@"; do
        while [ ! -e "$path" ]; do
            tries=$((tries - 1))
            [ $tries -gt 0 ] || return 1
            sleep 0.1
        done
    done
}

# Waits up to `seconds` for a background process to end; exit_status is then its exit
# status, or "running" when it has not ended.
wait_for_exit() {
    local pid=$1 seconds=$2
    local tries=$((seconds * 10))
    while kill -0 "$pid" 2>/dev/null && [ $tries -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
    exit_status=running
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        exit_status=$?
    fi
}

# Two pseudo-terminals joined back to back, reachable through the links `a` and `b`;
# pty_pair_pid is socat's.
start_pty_pair() {
    local a=$1 b=$2
    socat pty,raw,echo=0,link="$a" pty,raw,echo=0,link="$b" 2>>"$work/socat.log" &
    pty_pair_pid=$!
    background_pids+=($pty_pair_pid)
    wait_for_paths 10 "$a" "$b"
}

# The driver marks a moment with NAME.ready in the snapshot folder; the screen is taken, or
# for a NAME with an action of its own (ACTION_FUNCTION NAME succeeds) that is done instead,
# and NAME.ready becomes NAME.done.
serve_snapshots() {
    local folder=$1 action=${2:-} ready name
    while :; do
        for ready in "$folder"/*.ready; do
            [ -e "$ready" ] || continue
            name=$(basename "$ready" .ready)
            if [ -z "$action" ] || ! "$action" "$name"; then
                import -window root -display "$DISPLAY" -crop "$WINE_DESKTOP_SIZE+0+0" \
                    "$win_build/$name$picture_suffix.png" 2>>"$work/import.log" || true
            fi
            mv "$ready" "$folder/$name.done"
        done
        sleep 0.2
    done
}

run_suites() {
    say "GoogleTest suites of $build under Wine (ctest --test-dir $win_build)"
    start_pty_pair "$work/comA" "$work/comB" || { fail "socat pty pair did not start"; return; }
    wine_map_com_ports "COM23=$work/comA" "COM24=$work/comB"
    REPAIRVELD_TEST_COM_A='\\.\COM23' REPAIRVELD_TEST_COM_B='\\.\COM24' \
        ctest --test-dir "$win_build" --output-on-failure --no-tests=error \
            --timeout $((600 * WINE_ENV_SLOWNESS)) ||
        fail "ctest under Wine"
    kill "$pty_pair_pid" 2>/dev/null || true
}

start_board() {
    local link=$1 name=$2
    shift 2
    "$linux_build/tools/boardsim/boardsim" --link "$link" --open-timeout 600 --timeout 60 \
        --key-timeout 300 "$@" >"$work/$name.out" 2>"$work/$name.err" &
    background_pids+=($!)
    last_board_pid=$!
}

# The segments in FOLDER/received, as the board saved them, against FOLDER/sent.
compare_segments() {
    local folder=$1 k
    for k in 1 2 3; do
        cmp -s "$folder/sent/segment$k.bin" "$folder/received/segment$k.bin" ||
            fail "segment $k received by the board differs from the image ($folder)"
    done
}

# The log of a complete run of the image above on PORT, after the run's end.
expected_command_line_log() {
    local log
    log=$(<"$root/tests/e2e/complete_log_2500_30000_12345.txt")
    printf '%s\n' "${log//@PORT@/"$1"}"
}

# repairveld.exe NAME PORT: runs it on the port with the image beside it; its log, messages
# and exit status go to cli/NAME.log, NAME.messages and run_status. The console's line ends
# and the handle's number are made comparable.
run_repairveld() {
    local name=$1 port=$2 folder=$work/cli
    run_status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/repairveld.exe" --port "$port" --yes \
        >"$folder/$name.raw" 2>"$folder/$name.messages" </dev/null || run_status=$?
    tr -d '\r' <"$folder/$name.raw" | sed -E 's/^m_hPort = [0-9]+$/m_hPort = NUMBER/' \
        >"$folder/$name.log"
}

run_command_line() {
    say "Command line: repairveld.exe of $build against the simulated board"
    local folder=$work/cli board_pid silent_pid station_pid
    mkdir -p "$folder/sent"
    cp "$win_build/cli/repairveld.exe" "$folder/" || { fail "repairveld.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 11 \
        --segment-dir "$folder/sent" "$folder/image_repair.bin" >/dev/null ||
        { fail "make_image"; return; }
    start_board "$folder/board" cli-board --save-dir "$folder/received" \
        --expect-sizes "$image_sizes"
    board_pid=$last_board_pid
    start_board "$folder/silent" cli-silent --silent-at "$silent_prompt"
    silent_pid=$last_board_pid
    start_board "$folder/station" cli-station
    station_pid=$last_board_pid
    wait_for_paths 10 "$folder/board" "$folder/silent" "$folder/station" ||
        { fail "the boards' pseudo-terminals did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board" "COM22=$folder/silent" "COM23=$folder/station"

    # A COM name is shown in one form, COM21, however it is given; from COM10 on it opens
    # in the device namespace whether or not it is written so.
    run_repairveld complete '\\.\COM21'
    [ "$run_status" = 0 ] || fail "repairveld.exe on a complete board: exit status $run_status"
    expected_command_line_log 'COM21' >"$folder/complete.expected"
    diff -u "$folder/complete.expected" "$folder/complete.log" ||
        fail "repairveld.exe on a complete board: the log differs"
    grep -qx "Прошика ПО ОК" <(tr -d '\r' <"$folder/complete.messages") ||
        fail "repairveld.exe on a complete board: messages $(cat "$folder/complete.messages")"
    wait_for_exit "$board_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (complete board, command line) ended with $exit_status"; cat "$work/cli-board.err"; }
    compare_segments "$folder"

    run_repairveld silent 'com22'
    [ "$run_status" = 1 ] || fail "repairveld.exe on a silent board: exit status $run_status"
    [ "$(tail -n 3 "$folder/silent.log")" = "Found 'o'
Timeout error
Закрыли порт" ] || fail "repairveld.exe on a silent board: the log ends with $(tail -n 3 "$folder/silent.log")"
    grep -qx "Ошибка записи данных" <(tr -d '\r' <"$folder/silent.messages") ||
        fail "repairveld.exe on a silent board: messages $(cat "$folder/silent.messages")"
    wait_for_exit "$silent_pid" 30
    [ "$exit_status" = 3 ] ||
        { fail "boardsim (silent board, command line) ended with $exit_status"; cat "$work/cli-silent.err"; }

    # The console station off a terminal, on a port that is there: its slot says nothing of
    # the adapter before it has looked, waits for the board and repairs it.
    local status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/repairveld.exe" --station \
        --port '\\.\com23' --boards 1 --yes >"$folder/station.raw" 2>"$folder/station.err" \
        </dev/null || status=$?
    tr -d '\r' <"$folder/station.raw" >"$folder/station.lines"
    [ "$status" = 0 ] || fail "repairveld.exe --station: exit status $status"
    [ "$(head -n 2 "$folder/station.lines")" = "1 COM23: слот
1 COM23: ждёт плату" ] && ! grep -q "нет адаптера" "$folder/station.lines" &&
        grep -q "^1 COM23: PASS" "$folder/station.lines" ||
        fail "repairveld.exe --station: the lines are $(cat "$folder/station.lines")"
    wait_for_exit "$station_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (station board, command line) ended with $exit_status"; cat "$work/cli-station.err"; }
}

# A pulled adapter, played by a paced board that hangs up in each segment on COM25 to COM27:
# repairveld.exe must give up within about half a second of the line going (checked: under
# 2 s after the board's process has ended, a margin for busy machines), end with exit status
# 1, keep the run's own texts at the end of its log and tell the operator that the adapter
# was disconnected. The times are written to pulled/times.txt.
run_pulled_cable() {
    say "Pulled cable: repairveld.exe of $build against boards hanging up in each segment"
    local folder=$work/pulled segment name board_pid run_pid gone_at ended_at status seconds
    local board_pids=()
    mkdir -p "$folder"
    cp "$win_build/cli/repairveld.exe" "$folder/" || { fail "repairveld.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 13 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    for segment in 1 2 3; do
        start_board "$folder/hangup$segment" "pulled-hangup$segment" --paced \
            --hangup-in-segment "$segment"
        board_pids+=("$last_board_pid")
    done
    wait_for_paths 10 "$folder/hangup1" "$folder/hangup2" "$folder/hangup3" ||
        { fail "the hanging-up boards' pseudo-terminals did not appear"; return; }
    wine_map_com_ports "COM25=$folder/hangup1" "COM26=$folder/hangup2" "COM27=$folder/hangup3"
    : >"$folder/times.txt"
    for segment in 1 2 3; do
        name="hung up in segment $segment"
        board_pid=${board_pids[$((segment - 1))]}
        wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/repairveld.exe" \
            --port "\\\\.\\COM$((24 + segment))" --yes >"$folder/hangup$segment.raw" \
            2>"$folder/hangup$segment.messages" </dev/null &
        run_pid=$!
        wait_for_exit "$board_pid" $((120 * WINE_ENV_SLOWNESS))
        gone_at=$(date +%s.%N)
        [ "$exit_status" = 3 ] ||
            { fail "boardsim ($name) ended with $exit_status"; cat "$work/pulled-hangup$segment.err"; }
        status=0
        wait "$run_pid" || status=$?
        ended_at=$(date +%s.%N)
        seconds=$(python3 -c "print('%.2f' % ($ended_at - $gone_at))")
        echo "$build $name: repairveld.exe ended $seconds s after the board" |
            tee -a "$folder/times.txt"
        python3 -c "import sys; sys.exit(0 if $seconds < 2.0 else 1)" ||
            fail "repairveld.exe ($name) ended $seconds s after the board, not within 2 s"
        [ "$status" = 1 ] || fail "repairveld.exe ($name): exit status $status"
        tr -d '\r' <"$folder/hangup$segment.raw" >"$folder/hangup$segment.log"
        [ "$(tail -n 2 "$folder/hangup$segment.log")" = "Timeout error
Закрыли порт" ] || fail "repairveld.exe ($name): the log ends with $(tail -n 2 "$folder/hangup$segment.log")"
        grep -q "Адаптер отключён" "$folder/hangup$segment.messages" ||
            fail "repairveld.exe ($name): messages $(cat "$folder/hangup$segment.messages")"
    done
}

# A long day at the window: REPAIRVELD_LONG_DAY_REPAIRS repairs (default 5) in one session of
# RepairVELDLoader.exe against a port on which the boards come one after the other, every
# second one failing after the key prompt; uidriver counts the program's handles and GDI and
# USER objects after each repair, prints them as a table (kept in long-day/driver.txt) and
# fails when a count grows from the first repair on.
run_long_day() {
    local repairs=${REPAIRVELD_LONG_DAY_REPAIRS:-5} folder=$work/long-day board_pid status
    say "Long day: $repairs repairs in one window of $build, driven by uidriver"
    mkdir -p "$folder"
    cp "$win_build/app/RepairVELDLoader.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDLoader.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 17 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    start_board "$folder/board" long-day-board --boards "$repairs" --swap-time 500 \
        --fault-every 2 --wrong-byte-at 6
    board_pid=$last_board_pid
    wait_for_paths 10 "$folder/board" || { fail "the boards' pseudo-terminal did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board"
    status=0
    wine_exec_within $(((120 + 30 * repairs) * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDLoader.exe")" --board-port '\\.\COM21' \
        --long-day "$repairs" --failing-every 2 >"$folder/driver.txt" || status=$?
    grep -v '^ok ' "$folder/driver.txt"
    [ "$status" = 0 ] || fail "uidriver, a long day of $repairs repairs"
    wait_for_exit "$board_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (a long day's boards) ended with $exit_status"; tail "$work/long-day-board.err"; }
}

# The bench window's boards on COM21 to COM24, as the driver asks for them: the fourth
# adapter first sits quietly (a board that sends nothing for ten minutes), then is pulled out
# and plugged in again with a board that sends a wrong byte.
# Each board's process id and, once it has ended, its exit status are kept in files: the
# driver's requests are served in a shell of their own.
bench_board() {
    local number=$1 base=$work/bench/board$1
    shift
    rm -f "$base.status"
    (
        "$linux_build/tools/boardsim/boardsim" --link "$base" --open-timeout 600 --timeout 60 \
            --key-timeout 300 --paced "$@" >"$base.out" 2>"$base.err" &
        echo $! >"$base.pid"
        wait $!
        echo $? >"$base.status"
    ) &
    background_pids+=($!)
}

# Waits up to `seconds` for bench board NUMBER's exit status; board_status is then it, or
# "running".
bench_board_status() {
    local base=$work/bench/board$1 tries=$(($2 * 10))
    while [ ! -s "$base.status" ] && [ $tries -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
    board_status=$(cat "$base.status" 2>/dev/null || echo running)
}

bench_point() {
    case $1 in
    pull-4)
        kill "$(cat "$work/bench/board4.pid")" 2>/dev/null
        bench_board_status 4 10
        wait_for_gone "$work/bench/board4"
        ;;
    plug-4) bench_board 4 --wrong-byte-at 4 ;;
    *) return 1 ;;
    esac
}

# The page «Отчёт…» opens goes, as on a Windows with a browser, to the program of .html files:
# the prefix (made without Wine's HTML engine) is given Wine's browser launcher for them, and
# that launcher, which would start a real browser on the test's display, a command that opens
# nothing.
wine_open_pages_in_no_browser() {
    wine_exec_within 120 reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null &&
        wine_exec_within 120 reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d true /f \
            >/dev/null || fail "cannot give Wine's browser launcher the pages"
}

# Waits up to 10 s for a path to be gone.
wait_for_gone() {
    local tries=100
    while [ -e "$1" ] && [ $tries -gt 0 ]; do
        tries=$((tries - 1))
        sleep 0.1
    done
}

# RepairVELDBench.exe with four boards at once, driven by uidriver: two complete boards, a
# silent one, and an adapter pulled out and plugged in again with a board that sends a wrong
# byte; prompts answered by a row's key, its button and Enter; the rows, the totals, a row's
# log, the records file and the boards' verdicts checked. Screenshots while three rows ask,
# in the middle of the runs, at the end and of a row's log: WIN_BUILD_DIR/bench-*.png.
run_bench() {
    local dpi=$1
    say "Bench window: RepairVELDBench.exe of $build with four boards at $dpi dpi, driven by uidriver"
    local folder=$work/bench board status
    rm -rf "$folder"
    mkdir -p "$folder/snapshots"
    picture_suffix=$([ "$dpi" = 96 ] || echo "-${dpi}dpi")
    rm -f "$win_build"/bench-*"$picture_suffix".png
    if [ "$dpi" != 96 ]; then
        # A large resolution takes a large screen.
        wine_use_virtual_desktop 1600x1200
        wine_set_dpi "$dpi"
        wine_restart_server
    fi
    cp "$win_build/bench/RepairVELDBench.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDBench.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 19 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    wine_open_pages_in_no_browser
    bench_board 1
    bench_board 2
    bench_board 3 --silent-at "$silent_prompt"
    bench_board 4 --start-delay 600000
    wait_for_paths 10 "$folder/board4.pid" || { fail "the bench's boards did not start"; return; }
    wait_for_paths 10 "$folder/board1" "$folder/board2" "$folder/board3" "$folder/board4" ||
        { fail "the bench's pseudo-terminals did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board1" "COM22=$folder/board2" "COM23=$folder/board3" \
        "COM24=$folder/board4"
    serve_snapshots "$folder/snapshots" bench_point &
    local server_pid=$!
    background_pids+=($server_pid)
    status=0
    wine_exec_within $((600 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" \
        --bench '\\.\COM21,\\.\COM22,\\.\COM23,\\.\COM24' \
        --records "$(wine_windows_path "$folder/records.jsonl")" \
        --snapshot-dir "$(wine_windows_path "$folder/snapshots")" >"$folder/driver.txt" || status=$?
    kill "$server_pid" 2>/dev/null
    grep -v '^ok ' "$folder/driver.txt"
    [ "$status" = 0 ] || fail "uidriver, the bench window with four boards"
    for board in 1:0 2:0 3:3 4:3; do
        bench_board_status "${board%%:*}" 30
        [ "$board_status" = "${board#*:}" ] ||
            fail "boardsim (bench board ${board%%:*}) ended with $board_status, not ${board#*:}"
    done
    python3 - "$folder/records.jsonl" <<'PY' || fail "the bench's records file"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
got = sorted((r["slot"], r["outcome"], r["failure"], r["program"]) for r in records)
want = [(1, "repaired", None, "RepairVELDBench"), (2, "repaired", None, "RepairVELDBench"),
        (3, "failed", "Timeout error", "RepairVELDBench"),
        (4, "failed", "Error BootID receive = '?'", "RepairVELDBench")]
if got != want:
    sys.exit("records: %r, expected %r" % (got, want))
PY
    for picture in bench-asking bench-running bench-end bench-tooltip bench-log; do
        [ -s "$win_build/$picture$picture_suffix.png" ] || fail "no $picture$picture_suffix.png"
    done
    picture_suffix=""
    if [ "$dpi" != 96 ]; then
        wine_use_virtual_desktop
        wine_set_dpi 96
        wine_restart_server
    fi
}

# A board of the watch's bench on COM2N: boards one after the other, unpaced, each plugged in
# anew, until killed.
watch_board() {
    local base=$work/bench-watch/board$1
    shift
    "$linux_build/tools/boardsim/boardsim" --link "$base" --open-timeout 600 --timeout 60 \
        --boards 0 --replug --swap-time 500 "$@" >"$base.out" 2>"$base.err" &
    background_pids+=($!)
    watch_pids+=($!)
}

# The bench's watch of its slots, driven by uidriver at DPI (with /hold when HOLD is "hold"):
# COM21 to COM23 with complete boards one after the other, COM24 with boards that always send
# a wrong byte at their second prompt, as behind a cable that garbles what they say. Row 4, and no other,
# turns to doubt its cable and adapter by its third failure, its last board to be tried on
# another slot; «Проверено» clears it (Shift+4 without hold, its button with it); with hold it
# takes no board meanwhile. The records of runs on the doubtful slot say so. A screenshot of
# the row in doubt: WIN_BUILD_DIR/bench-watch.png, -144dpi.png at 144 dpi.
run_bench_watch() {
    local dpi=$1 hold=${2:-} folder=$work/bench-watch status n pid server_pid
    say "Bench watch: RepairVELDBench.exe of $build at $dpi dpi ${hold:+with /hold }with a bad slot, driven by uidriver"
    rm -rf "$folder"
    mkdir -p "$folder/snapshots"
    picture_suffix=$([ "$dpi" = 96 ] || echo "-${dpi}dpi")
    rm -f "$win_build/bench-watch$picture_suffix.png"
    if [ "$dpi" != 96 ]; then
        wine_use_virtual_desktop 1600x1200
        wine_set_dpi "$dpi"
        wine_restart_server
    fi
    cp "$win_build/bench/RepairVELDBench.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDBench.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 19 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    watch_pids=()
    for n in 1 2 3; do
        watch_board $n
    done
    watch_board 4 --wrong-byte-at 2 --start-delay 1000
    wait_for_paths 10 "$folder/board1" "$folder/board2" "$folder/board3" "$folder/board4" ||
        { fail "the watch's pseudo-terminals did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board1" "COM22=$folder/board2" "COM23=$folder/board3" \
        "COM24=$folder/board4"
    serve_snapshots "$folder/snapshots" &
    server_pid=$!
    background_pids+=($server_pid)
    status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" \
        --bench '\\.\COM21,\\.\COM22,\\.\COM23,\\.\COM24' \
        --records "$(wine_windows_path "$folder/records.jsonl")" --watch ${hold:+--hold} \
        --snapshot-dir "$(wine_windows_path "$folder/snapshots")" >"$folder/driver.txt" || status=$?
    kill "$server_pid" "${watch_pids[@]}" 2>/dev/null
    for pid in "${watch_pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    grep -v '^ok ' "$folder/driver.txt"
    [ "$status" = 0 ] || fail "uidriver, the bench's watch at $dpi dpi ${hold:+with /hold}"
    python3 - "$folder/records.jsonl" <<'PY' || fail "the watch's records file"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
doubtful = [r for r in records if r.get("slot_suspect")]
if not any(r["slot"] == 4 and r["outcome"] == "failed" for r in doubtful):
    sys.exit("no failed run of slot 4 says its slot was in doubt")
if any(r["slot"] != 4 for r in doubtful):
    sys.exit("runs of other slots say their slot was in doubt: %r" % doubtful)
PY
    [ -s "$win_build/bench-watch$picture_suffix.png" ] || fail "no bench-watch$picture_suffix.png"
    picture_suffix=""
    if [ "$dpi" != 96 ]; then
        wine_use_virtual_desktop
        wine_set_dpi 96
        wine_restart_server
    fi
}

# RepairVELDBench.exe's settings chosen while a board runs, driven by uidriver, on a virtual
# screen of SIZE at DPI: COM21 has two boards one after the other (the first repaired, the
# second failing after its key prompt), COM22 to COM36 no adapter. The settings open with
# the bench window at the bottom of the screen (they must open centred on its work area), the
# second board asks while they are open, every port is ticked and «Начать» pressed: the window
# must answer within a second throughout, the run go on to its end and its record, and the
# sixteen rows of the new settings stand whole on the screen; exit code 1. Pictures:
# bench-settings and bench-16-rows, with -144dpi at 144 dpi.
run_bench_settings() {
    local dpi=$1 size=$2 folder=$work/bench-settings board_pid status n server_pid
    say "Bench window of $build: settings chosen while a board runs, $size at $dpi dpi, driven by uidriver"
    rm -rf "$folder"
    mkdir -p "$folder/snapshots"
    picture_suffix=$([ "$dpi" = 96 ] || echo "-${dpi}dpi")
    rm -f "$win_build/bench-settings$picture_suffix.png" "$win_build/bench-16-rows$picture_suffix.png"
    wine_use_virtual_desktop "$size"
    wine_set_dpi "$dpi"
    wine_restart_server
    cp "$win_build/bench/RepairVELDBench.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDBench.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 31 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    start_board "$folder/board" bench-settings-board --boards 2 --replug --swap-time 8000 \
        --fault-every 2 --wrong-byte-at 6
    board_pid=$last_board_pid
    wait_for_paths 10 "$folder/board" || { fail "the board's pseudo-terminal did not appear"; return; }
    local maps=("COM21=$folder/board")
    for n in $(seq 22 36); do
        maps+=("COM$n=$folder/no-adapter$n")
    done
    wine_map_com_ports "${maps[@]}"
    serve_snapshots "$folder/snapshots" &
    server_pid=$!
    background_pids+=($server_pid)
    status=0
    wine_exec_within $((600 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
        --records "$(wine_windows_path "$folder/records.jsonl")" --settings-during-run \
        --snapshot-dir "$(wine_windows_path "$folder/snapshots")" >"$folder/driver.txt" || status=$?
    kill "$server_pid" 2>/dev/null
    grep -v '^ok ' "$folder/driver.txt"
    [ "$status" = 0 ] || fail "uidriver, settings chosen while a board runs ($dpi dpi)"
    wait_for_exit "$board_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (the settings' boards) ended with $exit_status"; tail "$work/bench-settings-board.err"; }
    python3 - "$folder/records.jsonl" <<'PY' || fail "the records of the run during the settings"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
got = [(r["slot"], r["outcome"], r["failure"]) for r in records]
want = [(1, "repaired", None), (1, "failed", "Error BootID receive = '?'")]
if got != want:
    sys.exit("records: %r, expected %r" % (got, want))
PY
    for picture in bench-settings bench-16-rows; do
        [ -s "$win_build/$picture$picture_suffix.png" ] || fail "no $picture$picture_suffix.png"
    done
    # The settings chosen here are kept; no other part starts without slots of its own.
    wine_exec_within 120 reg delete 'HKCU\Software\RepairVELDLoader\Bench' /f >/dev/null 2>&1
    picture_suffix=""
    wine_use_virtual_desktop
    wine_set_dpi 96
    wine_restart_server
}

# /boards N: the bench closes by itself once N runs have ended, with exit code 0 when every
# one repaired its board and 1 otherwise; a complete board, then one sending a wrong byte.
# Then a paced complete board with Escape waiting in the window's queue as its run ends
# (the window held meanwhile): exit code 0 and no crash. Then one given up from the close
# question, Escape pressed again at once: no second question, the run recorded "not
# finished", exit code 1. Then a bench started without slots and without kept settings whose
# settings are cancelled: it never started, exit code 2.
run_bench_boards() {
    local folder=$work/bench-boards board code status
    say "Bench window of $build with /boards: it ends by itself, with the exit code of the runs"
    mkdir -p "$folder"
    cp "$win_build/bench/RepairVELDBench.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDBench.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 29 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    for board in complete:0 wrong:1; do
        code=${board#*:}
        if [ "$code" = 0 ]; then
            start_board "$folder/board" bench-boards-complete
        else
            start_board "$folder/board" bench-boards-wrong --wrong-byte-at 2
        fi
        wait_for_paths 10 "$folder/board" || { fail "the board's pseudo-terminal did not appear"; return; }
        wine_map_com_ports "COM21=$folder/board"
        status=0
        wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
            --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
            --records "$(wine_windows_path "$folder/records.jsonl")" --boards 1 \
            --exit-code "$code" >"$folder/driver-${board%%:*}.txt" || status=$?
        grep -v '^ok ' "$folder/driver-${board%%:*}.txt"
        [ "$status" = 0 ] || fail "uidriver, the bench with /boards 1 and a ${board%%:*} board"
        wait_for_exit "$last_board_pid" 30
        wait_for_gone "$folder/board"
    done

    rm -f "$folder/escape.jsonl"
    start_board "$folder/board" bench-boards-escape --paced
    wait_for_paths 10 "$folder/board" || { fail "the board's pseudo-terminal did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board"
    status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
        --records "$(wine_windows_path "$folder/escape.jsonl")" --boards 1 --exit-code 0 \
        --escape-at-end >"$folder/driver-escape.txt" || status=$?
    grep -v '^ok ' "$folder/driver-escape.txt"
    [ "$status" = 0 ] || fail "uidriver, Escape as the bench's last run ends"
    wait_for_exit "$last_board_pid" 30
    wait_for_gone "$folder/board"

    rm -f "$folder/give-up.jsonl"
    start_board "$folder/board" bench-boards-give-up --paced
    wait_for_paths 10 "$folder/board" || { fail "the board's pseudo-terminal did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board"
    status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
        --records "$(wine_windows_path "$folder/give-up.jsonl")" --boards 1 --give-up-twice \
        >"$folder/driver-give-up.txt" || status=$?
    grep -v '^ok ' "$folder/driver-give-up.txt"
    [ "$status" = 0 ] || fail "uidriver, a second Close while the bench gives its run up"
    python3 - "$folder/give-up.jsonl" <<'PY' || fail "the given-up run's record"
import json, sys
got = [json.loads(line)["outcome"] for line in open(sys.argv[1], encoding="utf-8")]
if got != ["not finished"]:
    sys.exit("records: %r, expected one run not finished" % got)
PY
    wait_for_exit "$last_board_pid" 30
    wait_for_gone "$folder/board"

    wine_exec_within 120 reg delete 'HKCU\Software\RepairVELDLoader\Bench' /f >/dev/null 2>&1
    status=0
    wine_exec_within $((300 * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
        --records "$(wine_windows_path "$folder/never.jsonl")" --never-started \
        >"$folder/driver-never.txt" || status=$?
    grep -v '^ok ' "$folder/driver-never.txt"
    [ "$status" = 0 ] || fail "uidriver, a bench that never started"
}

# A long day in one bench window: REPAIRVELD_LONG_DAY_REPAIRS boards (default 5) on one port,
# each on an adapter plugged in again, every second one failing, the key prompts answered at
# once (/yes); uidriver counts the program's handles and GDI and USER objects after each run.
run_bench_long_day() {
    local repairs=${REPAIRVELD_LONG_DAY_REPAIRS:-5} folder=$work/bench-day board_pid status
    say "Bench long day: $repairs boards in one bench window of $build, driven by uidriver"
    mkdir -p "$folder"
    cp "$win_build/bench/RepairVELDBench.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$folder/" || { fail "RepairVELDBench.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 23 \
        "$folder/image_repair.bin" >/dev/null || { fail "make_image"; return; }
    start_board "$folder/board" bench-day-board --boards "$repairs" --replug --swap-time 500 \
        --fault-every 2 --wrong-byte-at 6
    board_pid=$last_board_pid
    wait_for_paths 10 "$folder/board" || { fail "the board's pseudo-terminal did not appear"; return; }
    wine_map_com_ports "COM21=$folder/board"
    status=0
    wine_exec_within $(((120 + 30 * repairs) * WINE_ENV_SLOWNESS)) "$folder/uidriver.exe" \
        --app "$(wine_windows_path "$folder/RepairVELDBench.exe")" --bench '\\.\COM21' \
        --records "$(wine_windows_path "$folder/records.jsonl")" --long-day "$repairs" \
        --failing-every 2 >"$folder/driver.txt" || status=$?
    grep -v '^ok ' "$folder/driver.txt"
    [ "$status" = 0 ] || fail "uidriver, a long day of $repairs boards in the bench window"
    wait_for_exit "$board_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (the bench's long day) ended with $exit_status"; tail "$work/bench-day-board.err"; }
    [ "$(wc -l <"$folder/records.jsonl")" = "$repairs" ] ||
        fail "the bench's long day: $(wc -l <"$folder/records.jsonl") records, not $repairs"
}

run_end_to_end() {
    say "End to end: RepairVELDLoader.exe of $build under Wine, driven by uidriver"
    local app_dir=$work/app
    rm -f "$win_build"/screenshot-*.png
    mkdir -p "$app_dir" "$work/snapshots" "$work/sent"
    cp "$win_build/app/RepairVELDLoader.exe" "$win_build/tests/uidriver/uidriver.exe" \
        "$app_dir/" || { fail "RepairVELDLoader.exe or uidriver.exe is not built"; return; }
    "$linux_build/tools/make_image/make_image" --sizes "$image_sizes" --seed 7 \
        --segment-dir "$work/sent" "$app_dir/image_repair.bin" ||
        { fail "make_image"; return; }

    local board_pid silent_pid
    start_board "$work/board" board --save-dir "$work/received" --expect-sizes "$image_sizes"
    board_pid=$last_board_pid
    start_board "$work/silent" silent --silent-at "$silent_prompt"
    silent_pid=$last_board_pid
    # A third, idle port with a low number: the sorted port list then differs from the
    # order of the scan.
    start_pty_pair "$work/spare" "$work/spare-peer" &&
        wait_for_paths 10 "$work/board" "$work/silent" ||
        { fail "the boards' pseudo-terminals did not appear"; return; }
    wine_map_com_ports "COM5=$work/spare" "COM21=$work/board" "COM22=$work/silent"

    # The window records each run in the user's records file, silently.
    find "$WINEPREFIX/drive_c/users" -path '*/RepairVELDLoader/repairs.jsonl' -delete 2>/dev/null
    serve_snapshots "$work/snapshots" &
    background_pids+=($!)
    wine_exec_within $((900 * WINE_ENV_SLOWNESS)) "$app_dir/uidriver.exe" \
        --app "$(wine_windows_path "$app_dir/RepairVELDLoader.exe")" \
        --board-port '\\.\COM21' --silent-port '\\.\COM22' --silent-at "$silent_prompt" \
        --sizes "$image_sizes" --snapshot-dir "$(wine_windows_path "$work/snapshots")" ||
        fail "uidriver"

    wait_for_exit "$board_pid" 30
    [ "$exit_status" = 0 ] ||
        { fail "boardsim (complete board) ended with $exit_status"; cat "$work/board.err"; }
    wait_for_exit "$silent_pid" 30
    [ "$exit_status" = 3 ] ||
        { fail "boardsim (silent board) ended with $exit_status"; cat "$work/silent.err"; }
    compare_segments "$work"
    local records
    records=$(find "$WINEPREFIX/drive_c/users" -path '*/RepairVELDLoader/repairs.jsonl' | head -n 1)
    python3 - "$records" <<'PY' || fail "the main window's records"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
got = [(r["program"], r["port"]["name"], r["outcome"], r["failure"])
       for r in map(json.loads, lines)]
want = [("RepairVELDLoader", None, "not started", "ВЫБЕРИТЕ COM ПОРТ!!!"),
        ("RepairVELDLoader", "\\\\.\\COM21", "repaired", None),
        ("RepairVELDLoader", "\\\\.\\COM22", "failed", "Timeout error")]
if got != want:
    sys.exit("the main window's records: %r, expected %r" % (got, want))
PY
    local picture
    for picture in screenshot-run screenshot-about; do
        [ -s "$win_build/$picture.png" ] || fail "no $picture.png"
    done
}

missing=""
for tool in socat:socat import:imagemagick Xvfb:xvfb; do
    command -v "${tool%%:*}" >/dev/null || missing="$missing ${tool#*:}"
done
[ -z "$missing" ] || { echo "FAIL: missing Debian packages:$missing"; exit 1; }

mkdir -p "$(dirname "$work")"
say "Building $win_build and the board's tools in $linux_build"
build_preset "$build" "$win_build" || { echo "FAIL: $build build"; exit 1; }
build_preset linux "$linux_build" --target boardsim make_image ||
    { echo "FAIL: boardsim and make_image build"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

wine_env_setup "$win_build"
unset DISPLAY
wine_start_xvfb
wine_use_virtual_desktop || { echo "FAIL: Wine prefix $WINEPREFIX"; exit 1; }
# A server of this prefix started elsewhere would see the real /dev: begin with a new one.
wine_restart_server

parts=${REPAIRVELD_WINE_PARTS:-suites end-to-end command-line pulled-cable long-day bench bench-144 bench-boards bench-day bench-settings bench-settings-144 bench-watch bench-watch-144}
case " $parts " in *" suites "*) run_suites ;; esac
case " $parts " in *" end-to-end "*) run_end_to_end ;; esac
case " $parts " in *" command-line "*) run_command_line ;; esac
case " $parts " in *" pulled-cable "*) run_pulled_cable ;; esac
case " $parts " in *" long-day "*) run_long_day ;; esac
case " $parts " in *" bench "*) run_bench 96 ;; esac
case " $parts " in *" bench-144 "*) run_bench 144 ;; esac
case " $parts " in *" bench-boards "*) run_bench_boards ;; esac
case " $parts " in *" bench-day "*) run_bench_long_day ;; esac
case " $parts " in *" bench-settings "*) run_bench_settings 96 1366x768 ;; esac
case " $parts " in *" bench-settings-144 "*) run_bench_settings 144 1920x1080 ;; esac
case " $parts " in *" bench-watch "*) run_bench_watch 96 ;; esac
case " $parts " in *" bench-watch-144 "*) run_bench_watch 144 hold ;; esac

if [ ${#failures[@]} -eq 0 ]; then
    say "All Wine tests of $build passed"
    exit 0
fi
say "${#failures[@]} failure(s):"
printf '   %s\n' "${failures[@]}"
exit 1
