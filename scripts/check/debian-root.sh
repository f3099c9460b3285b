#!/usr/bin/env bash
# Prepares, once per machine, a clean Debian 12 root (debootstrap, minbase) in which the
# Debian package is installed as a user would install it. The root is kept in a cache folder
# outside the clone and never changed afterwards: the checks run in a throw-away overlay on
# top of it (scripts/check/check-deb.sh). Rebuilt only when missing or incomplete; two callers at
# once wait for each other. Prints the root's path.
#   debian-root.sh            REPAIRVELD_CACHE (default /var/cache/repairveld) holds the root
set -euo pipefail

cache=${REPAIRVELD_CACHE:-/var/cache/repairveld}
root=$cache/bookworm-amd64
mirror=${REPAIRVELD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
ready=$root/.repairveld-root-ready

if [ "$(id -u)" -ne 0 ]; then
    echo "debian-root: must run as root (debootstrap, chroot)" >&2
    exit 1
fi
mkdir -p "$cache"
exec 9>"$cache/bookworm-amd64.lock"
if ! flock -w 1800 9; then
    echo "debian-root: another preparation of $root holds the lock for 30 minutes" >&2
    exit 1
fi

if [ -f "$ready" ] && [ -x "$root/usr/bin/apt-get" ] && [ -x "$root/usr/bin/dpkg" ]; then
    echo "$root"
    exit 0
fi

started=$SECONDS
echo "debian-root: preparing a clean Debian 12 root in $root (once per machine)" >&2
rm -rf "$root" "$root.partial"
if ! timeout 1800 debootstrap --variant=minbase bookworm "$root.partial" "$mirror" \
    >"$cache/bookworm-amd64.log" 2>&1; then
    tail -n 20 "$cache/bookworm-amd64.log" >&2
    echo "debian-root: debootstrap failed; full log in $cache/bookworm-amd64.log" >&2
    exit 1
fi
# Package lists, so that apt resolves the package's dependencies inside the root.
if ! timeout 600 chroot "$root.partial" apt-get update -qq >>"$cache/bookworm-amd64.log" 2>&1; then
    tail -n 20 "$cache/bookworm-amd64.log" >&2
    echo "debian-root: apt-get update in the new root failed" >&2
    exit 1
fi
chroot "$root.partial" apt-get clean
mv "$root.partial" "$root"
date -u +%FT%TZ >"$ready"
echo "debian-root: ready after $((SECONDS - started)) s" >&2
echo "$root"
