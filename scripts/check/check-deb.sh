#!/usr/bin/env bash
# Checks the Debian package as a user receives it: its file list, its control fields and
# dependencies, its manual pages, and then its installation with apt in a clean Debian 12
# root (scripts/check/debian-root.sh), where the installed repairveld lists ports and repairs the
# installed simulated board. The root is used through a throw-away overlay in a private
# mount namespace, with a /dev of its own that holds no serial device; every mount is
# undone at the end, on failure too.
#   check-deb.sh build/release/repairveld_1.0.0.1_amd64.deb [MAKE_IMAGE]
# MAKE_IMAGE is the build's test-image generator (default build/linux/tools/make_image/...).
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: check-deb.sh PACKAGE.deb [MAKE_IMAGE]" >&2
    exit 2
fi
package=$(realpath "$1")
make_image=$(realpath "${2:-build/linux/tools/make_image/make_image}")
version=$(sed -nE 's/^project\(RepairVELDLoader VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

expect_equal() {
    local what=$1 actual=$2 expected=$3
    [ "$actual" = "$expected" ] || fail "$what: '$actual', expected '$expected'"
}

check_name_and_fields() {
    expect_equal "file name" "$(basename "$package")" "repairveld_${version}_amd64.deb"
    expect_equal "Package" "$(dpkg-deb -f "$package" Package)" repairveld
    expect_equal "Version" "$(dpkg-deb -f "$package" Version)" "$version"
    expect_equal "Architecture" "$(dpkg-deb -f "$package" Architecture)" amd64
    expect_equal "Section" "$(dpkg-deb -f "$package" Section)" electronics
    expect_equal "Priority" "$(dpkg-deb -f "$package" Priority)" optional
    grep -qE '^[^<]+ <[^@> ]+@[^> ]+>$' <<<"$(dpkg-deb -f "$package" Maintainer)" ||
        fail "Maintainer is not 'Name <address>'"
    local description
    description=$(dpkg-deb -f "$package" Description)
    [ "$(echo "$description" | wc -l)" -ge 3 ] || fail "Description has no extended part"
    grep -q dialout <<<"$description" || fail "Description does not mention the dialout group"
}

# Owner, mode and path of every entry, against the list of what the package must hold.
check_file_list() {
    local listed expected
    listed=$(dpkg-deb -c "$package" | awk '{ print $2, $1, $6 }' | sort)
    expected=$(sort <<EOF
root/root drwxr-xr-x ./usr/
root/root drwxr-xr-x ./usr/bin/
root/root -rwxr-xr-x ./usr/bin/repairveld
root/root -rwxr-xr-x ./usr/bin/repairveld-boardsim
root/root drwxr-xr-x ./usr/share/
root/root drwxr-xr-x ./usr/share/doc/
root/root drwxr-xr-x ./usr/share/doc/repairveld/
root/root -rw-r--r-- ./usr/share/doc/repairveld/copyright
root/root drwxr-xr-x ./usr/share/man/
root/root drwxr-xr-x ./usr/share/man/man1/
root/root -rw-r--r-- ./usr/share/man/man1/repairveld-boardsim.1.gz
root/root -rw-r--r-- ./usr/share/man/man1/repairveld.1.gz
EOF
    )
    if [ "$listed" != "$expected" ]; then
        fail "file list differs (< in the package, > expected):"
        diff <(echo "$listed") <(echo "$expected") | grep '^[<>]'
    fi
}

# Every shared library the programs load must come from a package the package depends on.
check_programs_and_dependencies() {
    local unpacked=$1 depends program library owner multiarch
    depends=$(dpkg-deb -f "$package" Depends)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    for program in "$unpacked"/usr/bin/*; do
        grep -q ', stripped' <<<"$(file -b "$program")" || fail "$(basename "$program") is not stripped"
        for library in $(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
            owner=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | head -n 1 | sed -E 's/[:,].*//')
            if [ -z "$owner" ]; then
                fail "$(basename "$program") needs $library, which no installed package holds"
            elif ! grep -qxF "$owner" <<<"$(sed -E 's/ \([^)]*\)//g; s/, */\n/g' <<<"$depends")"; then
                fail "$(basename "$program") needs $library of $owner; Depends: $depends"
            fi
        done
    done
}

check_manual_pages() {
    local unpacked=$1 page warnings
    for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
        warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$(basename "$page") formats with warnings: $warnings"
        lexgrog "$page" >/dev/null || fail "$(basename "$page"): lexgrog finds no NAME line"
        grep -q "RepairVELDLoader $version" <<<"$(zcat "$page")" ||
            fail "$(basename "$page") does not name version $version"
    done
}

# Runs inside the private mount namespace: overlay over the clean root, private /dev and
# /proc, then the package's installation and its programs, all in the root.
check_in_clean_root() {
    local root=$1 scratch=$2 merged=$scratch/root
    trap 'umount -R "$merged" 2>/dev/null; umount "$scratch" 2>/dev/null' EXIT
    mount -t tmpfs -o mode=700 scratch "$scratch" || return 1
    mkdir -p "$scratch/upper" "$scratch/work" "$merged"
    mount -t overlay overlay \
        -o "lowerdir=$root,upperdir=$scratch/upper,workdir=$scratch/work" "$merged" || return 1
    # A /dev of its own: the machine's serial devices must not exist in the root.
    mount -t tmpfs -o mode=755,nosuid,noexec dev "$merged/dev" || return 1
    mknod -m 666 "$merged/dev/null" c 1 3
    mknod -m 666 "$merged/dev/zero" c 1 5
    mknod -m 666 "$merged/dev/urandom" c 1 9
    mknod -m 666 "$merged/dev/tty" c 5 0
    mkdir "$merged/dev/pts"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$merged/dev/pts" || return 1
    ln -s pts/ptmx "$merged/dev/ptmx"
    ln -s /proc/self/fd "$merged/dev/fd"
    mount -t proc proc "$merged/proc" || return 1

    cp "$package" "$merged/tmp/"
    mkdir "$merged/tmp/sent"
    "$make_image" --sizes 700,5000,1234 --segment-dir "$merged/tmp/sent" \
        "$merged/tmp/image_repair.bin" >/dev/null || return 1
    cp scripts/check/check-deb-installed.sh "$merged/tmp/"
    timeout 600 chroot "$merged" /bin/bash /tmp/check-deb-installed.sh \
        "$(basename "$package")" "$version" </dev/null
}

unpacked=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$unpacked"; rmdir "$scratch" 2>/dev/null' EXIT
dpkg-deb -x "$package" "$unpacked" || fail "dpkg-deb cannot unpack the package"
check_name_and_fields
check_file_list
check_programs_and_dependencies "$unpacked"
check_manual_pages "$unpacked"

if root=$(scripts/check/debian-root.sh); then
    export -f check_in_clean_root
    export package make_image version
    unshare --mount --propagation private \
        bash -c 'check_in_clean_root "$@"' check "$root" "$scratch" ||
        fail "installation in a clean Debian 12 root"
else
    fail "no clean Debian 12 root"
fi

if [ "$failures" -gt 0 ]; then
    echo "check-deb: $failures failure(s) in $(basename "$package")"
    exit 1
fi
echo "check-deb: $(basename "$package") as expected, installed and working in a clean Debian 12"
