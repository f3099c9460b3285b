#!/bin/bash
# Prepares, once per machine, what the 32-bit Windows builds' tests run on (emu32-env.sh):
# an i386 Debian 12 root with Debian's 32-bit Wine and a small trap-number library for it,
# and, where the kernel does not run i386 programs, qemu's user-mode emulator with its
# binfmt_misc handler. All of it lies in a cache outside the clone and lasts between runs;
# what is missing or broken is made again, the rest is only checked (about a second). Two
# runs at once take turns. Messages go to standard error; the last line on standard output is
# the run mode (native, qemu or qemu-private; see emu32-env.sh).
#   emu32-setup.sh                      as root
# Environment:
#   REPAIRVELD_CACHE          the cache (default /var/cache/repairveld)
#   REPAIRVELD_EMU32          auto (default), or qemu: emulate even where the kernel runs
#                             i386 programs (needs Linux 6.7 or later; for measurements)
#   REPAIRVELD_DEBIAN_MIRROR  default http://deb.debian.org/debian
# The first time: the root takes about 1.2 GB and one to two minutes where the kernel runs
# i386 programs (several minutes under emulation); qemu is a 63 MB download.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine/emu32-env.sh
. "$here/emu32-env.sh"

mirror=${REPAIRVELD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# Written into the root when it is complete; a root with another recipe is made again.
root_recipe="bookworm i386 minbase: wine wine32 libc6-dev (1)"
root_stamp=$EMU32_ROOT/.repairveld-root
probe=$EMU32_CACHE/i386-probe
log=$EMU32_CACHE/emu32-setup.log

say() {
    echo "emu32-setup: $*" >&2
}

die() {
    say "$*"
    exit 1
}

# A static i386 program that only exits with status 42.
kernel_runs_i386() {
    if [ ! -x "$probe" ]; then
        command -v gcc >/dev/null || die "no gcc (Debian package gcc)"
        printf '%s\n' 'void _start(void) { __asm__ volatile("int $0x80" : : "a"(1), "b"(42)); }' |
            gcc -m32 -nostdlib -static -o "$probe.new" -x c - || die "cannot build $probe"
        mv "$probe.new" "$probe"
    fi
    "$probe" 2>/dev/null
    [ $? -eq 42 ]
}

# A handler for i386 programs that is not ours: the probe would run through it.
foreign_i386_handler() {
    local entry
    for entry in /proc/sys/fs/binfmt_misc/*; do
        case ${entry##*/} in register | status | "$EMU32_HANDLER") continue ;; esac
        grep -q '^magic 7f454c4601010100000000000000000002000300' "$entry" 2>/dev/null &&
            grep -qx enabled "$entry" && return 0
    done
    return 1
}

choose_mode() {
    local wanted=${REPAIRVELD_EMU32:-auto}
    case $wanted in auto | qemu) ;; *) die "REPAIRVELD_EMU32 is auto or qemu, not '$wanted'" ;; esac
    if [ -e "/proc/sys/fs/binfmt_misc/$EMU32_HANDLER" ] || foreign_i386_handler; then
        # This machine already runs i386 programs through a handler: ours is kept first.
        mode=qemu
    elif kernel_runs_i386; then
        mode=native
        [ "$wanted" = qemu ] && mode=qemu-private
    else
        mode=qemu
    fi
}

qemu_usable() {
    [ -x "$EMU32_QEMU" ] &&
        "$EMU32_QEMU" --version 2>/dev/null | grep -Eq '^qemu-i386 version ([1-9][0-9])\.'
}

# qemu 10 from bookworm-backports, unpacked from its package: the machine's own packages and
# apt sources stay as they are. apt works here with lists, cache and sources of its own.
fetch_qemu() {
    local apt=$EMU32_CACHE/apt
    rm -rf "$apt"
    mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d" \
        "$apt/preferences.d" "$apt/unpacked"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror" \
        "bookworm-backports main" >"$apt/sources.list"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o "Dir::Etc::Preferences=/dev/null"
        -o "Dir::Etc::PreferencesParts=$apt/preferences.d" -o "Dir::State::Lists=$apt/lists"
        -o "Dir::Cache=$apt" -o "Dir::Cache::Archives=$apt/archives"
        -o "APT::Sandbox::User=root" -q)
    say "fetching qemu-user from bookworm-backports ($mirror)"
    timeout 600 apt-get "${options[@]}" update >>"$log" 2>&1 &&
        (cd "$apt" && timeout 600 apt-get "${options[@]}" download qemu-user) >>"$log" 2>&1 ||
        die "cannot fetch qemu-user from bookworm-backports (see $log)"
    dpkg-deb --fsys-tarfile "$apt"/qemu-user_*.deb | tar -x -C "$apt/unpacked" ./usr/bin/qemu-i386 ||
        die "cannot unpack qemu-i386"
    mkdir -p "$(dirname "$EMU32_QEMU")"
    mv "$apt/unpacked/usr/bin/qemu-i386" "$EMU32_QEMU"
    rm -rf "$apt"
    qemu_usable || die "$EMU32_QEMU is not a usable qemu 10 (see $log)"
    say "$("$EMU32_QEMU" --version | head -n 1)"
}

global_handler() {
    local folder=/proc/sys/fs/binfmt_misc
    if [ ! -e "$folder/register" ]; then
        mount -t binfmt_misc binfmt_misc "$folder" || die "cannot mount binfmt_misc"
    fi
    if [ ! -e "$folder/$EMU32_HANDLER" ]; then
        say "registering the binfmt_misc handler $EMU32_HANDLER for i386 programs"
    fi
    emu32_register_handler "$folder" || die "cannot register the binfmt_misc handler"
}

# A command in a private mount namespace as the run mode has it, inside the root.
in_root() {
    local how=(--mount)
    [ "$mode" = qemu-private ] && how=(--user --map-root-user --mount)
    REPAIRVELD_EMU32_RUN=$mode unshare "${how[@]}" --propagation private bash -c '
        . "$1/emu32-env.sh"
        shift
        if [ "$REPAIRVELD_EMU32_RUN" = qemu-private ]; then
            emu32_private_handler || { echo "no binfmt_misc of its own for a user namespace" >&2; exit 1; }
        fi
        emu32_enter_root || exit 1
        exec chroot "$EMU32_ROOT" "$@"' in-root "$here" "$@"
}

root_complete() {
    [ "$(cat "$root_stamp" 2>/dev/null)" = "$root_recipe" ] &&
        [ -x "$EMU32_ROOT/usr/lib/wine/wine" ] &&
        [ -e "$EMU32_ROOT/usr/lib/i386-linux-gnu/libc.so.6" ] &&
        [ -e "$EMU32_ROOT/usr/include/i386-linux-gnu/sys/ucontext.h" ]
}

# Nothing may be mounted inside a folder that is about to be removed.
remove_folder() {
    local folder=$1
    [ -e "$folder" ] || return 0
    if findmnt -rn -o TARGET | grep -q "^$folder/"; then
        die "something is mounted inside $folder; unmount it first"
    fi
    rm -rf --one-file-system "$folder"
}

build_root() {
    local new=$EMU32_ROOT.new
    remove_folder "$new"
    remove_folder "$EMU32_ROOT"
    say "building the i386 root in $EMU32_ROOT (debootstrap, then wine and wine32; log $log)"
    command -v debootstrap >/dev/null || die "no debootstrap (Debian package debootstrap)"
    timeout 1800 debootstrap --arch=i386 --variant=minbase bookworm "$new" "$mirror" \
        >>"$log" 2>&1 || die "debootstrap failed (see $log)"
    printf 'deb %s bookworm main\ndeb %s bookworm-updates main\n' "$mirror" "$mirror" \
        >"$new/etc/apt/sources.list"
    cp /etc/resolv.conf "$new/etc/resolv.conf"
    # Nothing installed here starts a service.
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod +x "$new/usr/sbin/policy-rc.d"
    unshare --mount --propagation private bash -c '
        mount -t proc proc "$1/proc" && mount --bind /dev/pts "$1/dev/pts" || exit 1
        export DEBIAN_FRONTEND=noninteractive
        timeout 1800 chroot "$1" apt-get -q update &&
            timeout 1800 chroot "$1" apt-get install -y -q --no-install-recommends \
                wine wine32 libc6-dev &&
            chroot "$1" apt-get clean' install "$new" >>"$log" 2>&1 ||
        die "installing Wine in the i386 root failed (see $log)"
    echo "$root_recipe" >"$new/.repairveld-root"
    mv "$new" "$EMU32_ROOT"
}

# Built by the host's compiler for i386 against the root's own C library and headers.
build_trap_library() {
    local source=$here/emu32-trap-number.c
    local target=$EMU32_ROOT$EMU32_TRAP_LIBRARY
    if [ -e "$target" ] && cmp -s "$source" "$target.c"; then
        return 0
    fi
    say "building $EMU32_TRAP_LIBRARY in the root"
    mkdir -p "$(dirname "$target")"
    gcc -m32 -O2 -Wall -Wextra -Werror -fPIC -shared -nostdlib -nostdinc \
        -isystem "$(gcc -m32 -print-file-name=include)" \
        -isystem "$EMU32_ROOT/usr/include/i386-linux-gnu" -isystem "$EMU32_ROOT/usr/include" \
        -o "$target.new" "$source" "$EMU32_ROOT/usr/lib/i386-linux-gnu/libc.so.6" ||
        die "cannot build $EMU32_TRAP_LIBRARY"
    mv "$target.new" "$target"
    cp "$source" "$target.c"
}

wine_runs() {
    in_root /usr/bin/timeout 300 /usr/lib/wine/wine --version 2>>"$log" | grep -q '^wine-'
}

[ "$(id -u)" -eq 0 ] || die "run as root: it prepares $EMU32_CACHE and mounts in namespaces"
mkdir -p "$EMU32_CACHE"
exec 9>"$EMU32_CACHE/emu32-setup.lock"
if ! flock -n 9; then
    say "waiting for another preparation of $EMU32_CACHE to end"
    flock -w 3600 9 || die "time-out waiting for the other preparation"
fi
: >"$log"

choose_mode
if [ "$mode" != native ]; then
    qemu_usable || fetch_qemu
fi
[ "$mode" = qemu ] && global_handler

made=false
if ! root_complete; then
    build_root
    made=true
fi
build_trap_library
if ! wine_runs; then
    say "the i386 root's Wine does not start ($mode); making the root again"
    build_root
    build_trap_library
    wine_runs || die "the i386 root's Wine does not start ($mode; see $log)"
    made=true
fi
$made && say "the i386 root is ready ($mode)"
echo "$mode"
