# Environment for running the Windows builds under Wine; sourced by wine-run.sh and
# test-wine.sh. It gives a private Wine prefix per build folder, a virtual X display, the map
# from COM port numbers to pseudo-terminals, and a private view of /dev in which the machine's
# own serial ports (/dev/ttyS*: ttyS0 is the system console) are /dev/null. The win64 build
# runs under the machine's wine64; the win32 build under the 32-bit Wine of an i386 Debian
# root (emu32-env.sh), which sees no device of the machine but a few harmless ones.
#
# Functions:
#   wine_env_use_build win64|win32            which Wine runs the programs; for win32 the root
#                                             is prepared (emu32-setup.sh) (call first)
#   wine_hide_system_serial_ports "$0" "$@"  re-runs the calling script in a private mount
#                                             namespace with the serial devices masked
#   wine_env_setup BUILD_DIR [FOLDER...]      exports the Wine variables, creates the prefix;
#                                             the root also sees the folders
#   wine_start_xvfb                           starts Xvfb on a free display unless DISPLAY is set
#   wine_use_virtual_desktop [WIDTHxHEIGHT]   windows in a desktop window with Wine's frames
#                                             (1024x768 unless given; WINE_DESKTOP_SIZE)
#   wine_set_dpi DPI                          the screen's resolution for programs started next
#   wine_restart_server                       a new, lasting server for the prefix
#   wine_map_com_ports COMn=PATH ...          the complete COM map of the prefix, then restart
#   wine_exec PROGRAM [ARGUMENTS...]          runs a program under the build's Wine
#   wine_exec_within SECONDS PROGRAM [...]    the same, with a time-out
#   wine_server [ARGUMENTS...]                runs the prefix's wineserver
#   wine_windows_path PATH                    prints the Z: path of a Unix path
#   wine_env_cleanup                          stops Wine and the Xvfb started here
# Callers with an EXIT trap of their own call wine_env_cleanup from it.

WINE_ENV_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine/emu32-env.sh
. "$WINE_ENV_SCRIPTS/emu32-env.sh"

WINE_ENV_XVFB_PID=""

wine_env_die() {
    echo "wine-env: $*" >&2
    exit 2
}

WINE_ENV_BUILD=win64
WINE_COMMAND=()
WINE_SERVER_COMMAND=()

wine_env_use_build() {
    WINE_ENV_BUILD=$1
    case $1 in
    win64) ;;
    win32)
        # Prepared once, before the namespace: the preparation needs the machine's root.
        if [ -z "${REPAIRVELD_EMU32_RUN:-}" ]; then
            REPAIRVELD_EMU32_RUN=$("$WINE_ENV_SCRIPTS/emu32-setup.sh" | tail -n 1)
            [ -n "$REPAIRVELD_EMU32_RUN" ] || wine_env_die "the i386 root for win32 is not ready"
            export REPAIRVELD_EMU32_RUN
        fi
        ;;
    *) wine_env_die "no such Windows build: $1 (win64 or win32)" ;;
    esac
}

wine_find_wine64() {
    local candidate wine64="" server=""
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" \
        "$(command -v wine || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine64=$candidate
            break
        fi
    done
    [ -n "$wine64" ] || wine_env_die "no wine64 (Debian packages wine, wine64)"
    for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver \
        "$(command -v wineserver || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            server=$candidate
            break
        fi
    done
    [ -n "$server" ] || wine_env_die "no wineserver (Debian package wine64)"
    WINE_COMMAND=("$wine64")
    WINE_SERVER_COMMAND=("$server")
    export WINESERVER=$server
}

# The root's Wine, with the build folder and the given folders at their own paths inside.
wine_enter_i386_root() {
    [ "${REPAIRVELD_TTYS_HIDDEN:-}" = done ] ||
        wine_env_die "the i386 root is entered only in a private mount namespace"
    if [ "$REPAIRVELD_EMU32_RUN" = qemu-private ]; then
        emu32_private_handler || wine_env_die "no binfmt_misc of its own for this namespace"
    fi
    emu32_enter_root "$@" || wine_env_die "cannot mount the i386 root's folders"
    emu32_server_command
    WINE_SERVER_COMMAND=("${EMU32_SERVER[@]}")
    # A server path of the machine means nothing inside the root.
    unset WINESERVER
}

# Wine maps every serial device it finds (/dev/ttyS*, ttyUSB*, ttyACM*) to a COM number of
# its own, and the program probes COM1 to COM254 at start. In a private mount namespace those
# device files are /dev/null, so nothing run from here can open or configure the machine's
# real ports. Without namespaces (no privilege for unshare) the run goes on unmasked and
# says so.
wine_hide_system_serial_ports() {
    case "${REPAIRVELD_TTYS_HIDDEN:-}" in
    done | visible) return 0 ;;
    namespace)
        local device
        for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
            [ -e "$device" ] || continue
            mount --bind /dev/null "$device" ||
                wine_env_die "cannot mask $device in the private namespace"
        done
        export REPAIRVELD_TTYS_HIDDEN=done
        return 0
        ;;
    esac
    local script=$1
    shift
    local how
    local choices=("--mount" "--user --map-root-user --mount")
    # A binfmt_misc instance of its own belongs to a user namespace.
    [ "${REPAIRVELD_EMU32_RUN:-}" = qemu-private ] && choices=("--user --map-root-user --mount")
    for how in "${choices[@]}"; do
        # shellcheck disable=SC2086
        if unshare $how --propagation private true 2>/dev/null; then
            # shellcheck disable=SC2086
            REPAIRVELD_TTYS_HIDDEN=namespace exec unshare $how --propagation private \
                bash "$script" "$@"
        fi
    done
    echo "wine-env: no private mount namespace; /dev/ttyS* stay visible to Wine" >&2
    export REPAIRVELD_TTYS_HIDDEN=visible
}

wine_env_setup() {
    local build_dir=$1
    shift
    [ -d "$build_dir" ] || wine_env_die "no build folder $build_dir"
    # Emulated, every program takes longer to start.
    WINE_ENV_SLOWNESS=1
    case $WINE_ENV_BUILD in
    win64)
        wine_find_wine64
        export WINEARCH=win64
        ;;
    win32)
        wine_enter_i386_root "$build_dir" "$@"
        export WINEARCH=win32
        case $REPAIRVELD_EMU32_RUN in qemu*) WINE_ENV_SLOWNESS=3 ;; esac
        ;;
    esac
    export WINEPREFIX=${REPAIRVELD_WINEPREFIX:-$(cd "$build_dir" && pwd)/wineprefix}
    export WINEDEBUG=${REPAIRVELD_WINEDEBUG:--all}
    # No Mono or Gecko installer prompts; the programs need neither. A crash would start a
    # debugger that waits for no one (in the i386 root, under emulation) and keeps the output
    # open: the test would sit out its time limit instead of failing at once.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    # The program's texts are Windows-1251: Wine takes its ANSI code page from the locale
    # (the Unix locale itself need not be installed).
    WINE_LOCALE=${REPAIRVELD_WINE_LOCALE:-ru_RU.UTF-8}
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # ctest may start several emulators at once: one of them creates the prefix.
        mkdir -p "$(dirname "$WINEPREFIX")"
        (
            flock -w 900 9 || wine_env_die "time-out waiting for $WINEPREFIX.lock"
            if [ ! -f "$WINEPREFIX/system.reg" ]; then
                wine_exec_within $((300 * WINE_ENV_SLOWNESS)) wineboot --init >/dev/null 2>&1 ||
                    wine_env_die "wineboot failed for $WINEPREFIX"
                wine_use_virtual_desktop
                wine_server -w
            fi
        ) 9>"$WINEPREFIX.lock" || exit 2
    fi
}

# Windows open inside one desktop window that Wine draws itself, with frames and captions
# (Xvfb has no window manager to draw them), at the top left of the X screen. Programs
# without windows do not notice.
WINE_DESKTOP_SIZE=1024x768
wine_use_virtual_desktop() {
    WINE_DESKTOP_SIZE=${1:-1024x768}
    wine_exec_within 120 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        >/dev/null &&
        wine_exec_within 120 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
            /d "$WINE_DESKTOP_SIZE" /f >/dev/null
}

# Dialog units and fonts follow the resolution: 96 is the usual one, 144 a large one.
wine_set_dpi() {
    wine_exec_within 120 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null
}

wine_start_xvfb() {
    [ -z "${DISPLAY:-}" ] || return 0
    command -v Xvfb >/dev/null || wine_env_die "no Xvfb (Debian package xvfb)"
    local number_file
    number_file=$(mktemp)
    # Room for a large virtual desktop (1920x1080, 1600x1200); pictures are cut to the
    # desktop's size.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    WINE_ENV_XVFB_PID=$!
    local tries=0
    while [ ! -s "$number_file" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null; then
            rm -f "$number_file"
            wine_env_die "Xvfb did not start"
        fi
        sleep 0.1
    done
    export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    rm -f "$number_file"
}

# The prefix's whole COM map: HKLM\Software\Wine\Ports holds exactly the given ports. Wine
# reads it when its device manager starts, so the server is restarted.
wine_map_com_ports() {
    wine_exec_within 120 reg delete 'HKLM\Software\Wine\Ports' /f >/dev/null 2>&1 || true
    local mapping
    for mapping in "$@"; do
        wine_exec_within 120 reg add 'HKLM\Software\Wine\Ports' /v "${mapping%%=*}" \
            /d "${mapping#*=}" /f >/dev/null || wine_env_die "cannot map $mapping"
    done
    wine_server -k 2>/dev/null || true
    timeout 60 "${WINE_SERVER_COMMAND[@]}" -w || true
    # Wine leaves the links of ports that are no longer mapped; they would still open.
    rm -f "$WINEPREFIX"/dosdevices/com[0-9]*
    wine_restart_server
}

# A new server for the prefix that stays until wine_env_cleanup. Its own messages (a debug
# build of the server lists every object left when it is killed) go to a log file.
wine_restart_server() {
    wine_server -k 2>/dev/null || true
    timeout 60 "${WINE_SERVER_COMMAND[@]}" -w || true
    wine_server -p 2>>"$WINEPREFIX/wineserver.log" ||
        wine_env_die "wineserver did not start"
}

# Runs a program under the build's Wine in the prefix's locale; the exit status is the
# program's.
wine_exec() {
    wine_command
    env LC_ALL="$WINE_LOCALE" "${WINE_COMMAND[@]}" "$@"
}

# The same, stopped after SECONDS (exit status 124 then).
wine_exec_within() {
    local seconds=$1
    shift
    wine_command
    timeout "$seconds" env LC_ALL="$WINE_LOCALE" "${WINE_COMMAND[@]}" "$@"
}

# The root's command keeps the current folder, so it is formed at each start.
wine_command() {
    if [ "$WINE_ENV_BUILD" = win32 ]; then
        emu32_wine_command
        WINE_COMMAND=("${EMU32_WINE[@]}")
    fi
}

wine_server() {
    "${WINE_SERVER_COMMAND[@]}" "$@"
}

wine_windows_path() {
    local unix_path
    unix_path=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    printf 'Z:%s\n' "${unix_path//\//\\}"
}

wine_env_cleanup() {
    if [ ${#WINE_SERVER_COMMAND[@]} -gt 0 ] && [ -n "${WINEPREFIX:-}" ]; then
        wine_server -k 2>/dev/null || true
        timeout 30 "${WINE_SERVER_COMMAND[@]}" -w 2>/dev/null || true
    fi
    if [ -n "$WINE_ENV_XVFB_PID" ]; then
        kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
        wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
        WINE_ENV_XVFB_PID=""
    fi
}
