# The i386 Debian root in which the 32-bit Windows builds run under Debian's 32-bit Wine;
# sourced by emu32-setup.sh, which prepares it, and by wine-env.sh, which runs programs in it.
#
# Where the kernel runs i386 programs itself, the root's programs run natively. Where it does
# not, qemu's user-mode emulator runs them, started by the kernel through a binfmt_misc
# handler. How the root's programs run is the run mode (REPAIRVELD_EMU32_RUN, printed by
# emu32-setup.sh):
#   native        the kernel runs them
#   qemu          through the machine's binfmt_misc handler, registered by emu32-setup.sh
#   qemu-private  through a handler of a private binfmt_misc instance, which only the user
#                 namespace of the run sees; REPAIRVELD_EMU32=qemu asks for this on a machine
#                 whose kernel runs i386 programs, so that the emulation can be measured there
#
# Functions (in a private mount namespace, after emu32-setup.sh):
#   emu32_register_handler BINFMT_DIR   the i386 handler, unless it is there already
#   emu32_private_handler               a binfmt_misc instance of the user namespace, with it
#   emu32_enter_root PATH...            /proc, a minimal /dev, /tmp and the given host folders
#                                       inside the root, at their own paths
#   emu32_wine_command, emu32_server_command
#                                       fill the arrays EMU32_WINE and EMU32_SERVER

EMU32_CACHE=${REPAIRVELD_CACHE:-/var/cache/repairveld}
EMU32_ROOT=$EMU32_CACHE/i386-root
EMU32_QEMU=$EMU32_CACHE/qemu/qemu-i386
# Inside the root.
EMU32_TRAP_LIBRARY=/usr/local/lib/repairveld/trap-number.so
EMU32_HANDLER=repairveld-i386

# i386 ELF executables and shared objects (e_type 2 or 3, e_machine 3). The F flag opens the
# emulator at registration, so that it also starts programs inside the root.
emu32_handler_line() {
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf ':%s:M::%s:%s:%s:F' "$EMU32_HANDLER" "$magic" "$mask" "$EMU32_QEMU"
}

emu32_register_handler() {
    local folder=$1
    if [ -e "$folder/$EMU32_HANDLER" ]; then
        grep -qx "interpreter $EMU32_QEMU" "$folder/$EMU32_HANDLER" && return 0
        echo -1 >"$folder/$EMU32_HANDLER" || return 1
    fi
    emu32_handler_line >"$folder/register"
}

# Needs a user namespace of its own (unshare --user --map-root-user --mount) and a kernel
# that gives one its own binfmt_misc (Linux 6.7 and later).
emu32_private_handler() {
    local folder=/proc/sys/fs/binfmt_misc
    [ -e "$folder/$EMU32_HANDLER" ] && return 0
    mount -t binfmt_misc binfmt_misc "$folder" 2>/dev/null || return 1
    emu32_register_handler "$folder"
}

# True when the host path is already the same folder inside the root.
emu32_visible_in_root() {
    local path=$1
    [ -d "$EMU32_ROOT$path" ] &&
        [ "$(stat -c %d:%i "$path")" = "$(stat -c %d:%i "$EMU32_ROOT$path")" ]
}

# The root gets no device of the machine but these: no serial port can be reached from it.
# It shares /tmp with the machine: the X server's sockets, and the Wine server of a prefix
# found by every later program wherever it starts.
emu32_enter_root() {
    local root=$EMU32_ROOT path device
    if ! mountpoint -q "$root/proc"; then
        mount --rbind /proc "$root/proc" &&
            mount -t tmpfs -o mode=755 root-dev "$root/dev" &&
            mkdir "$root/dev/pts" "$root/dev/shm" &&
            mount --rbind /dev/pts "$root/dev/pts" &&
            mount -t tmpfs -o mode=1777 root-shm "$root/dev/shm" &&
            ln -s /proc/self/fd "$root/dev/fd" &&
            mount --rbind /tmp "$root/tmp" || return 1
        for device in null zero full random urandom tty ptmx; do
            : >"$root/dev/$device" && mount --bind "/dev/$device" "$root/dev/$device" ||
                return 1
        done
    fi
    for path in "$@"; do
        path=$(realpath "$path") || return 1
        emu32_visible_in_root "$path" && continue
        mkdir -p "$root$path" && mount --rbind "$path" "$root$path" || return 1
    done
}

emu32_wine_command() {
    EMU32_WINE=(chroot "$EMU32_ROOT" /usr/bin/env)
    # chroot starts in the root's /; the programs keep the caller's folder when it is there.
    if [ "$PWD" != / ] && emu32_visible_in_root "$PWD"; then
        EMU32_WINE+=(--chdir="$PWD")
    fi
    case ${REPAIRVELD_EMU32_RUN:-native} in
    qemu*) EMU32_WINE+=("LD_PRELOAD=$EMU32_TRAP_LIBRARY") ;;
    esac
    EMU32_WINE+=(/usr/lib/wine/wine)
}

emu32_server_command() {
    EMU32_SERVER=(chroot "$EMU32_ROOT" /usr/lib/wine/wineserver)
}
