#!/bin/bash
# Runs inside the clean Debian 12 root that check-deb.sh prepares, in /tmp beside the
# package, a test image and its segments (sent/): installs the package with apt, so that its
# dependencies resolve as on a user's machine, and runs the installed programs: the version,
# the port list without and with a port, and a whole repair of the installed simulated board.
#   check-deb-installed.sh PACKAGE.deb VERSION
set -uo pipefail
cd /tmp
package=$1
version=$2
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
failures=0

fail() {
    echo "FAIL (installed) $*"
    failures=$((failures + 1))
}

# The root's package lists may have aged: on a failure they are refreshed once.
install_package() {
    apt-get install -y -q "./$package" >apt.log 2>&1 && return 0
    apt-get update -q >>apt.log 2>&1 && apt-get install -y -q "./$package" >>apt.log 2>&1 &&
        return 0
    tail -n 20 apt.log
    return 1
}

if ! install_package; then
    fail "apt-get install ./$package"
    exit 1
fi
for path in /usr/bin/repairveld /usr/bin/repairveld-boardsim \
    /usr/share/man/man1/repairveld.1.gz /usr/share/man/man1/repairveld-boardsim.1.gz; do
    grep -qx "$path" <<<"$(dpkg -L repairveld)" || fail "dpkg -L repairveld lacks $path"
done

output=$(repairveld --version)
[ "$output" = "repairveld $version" ] || fail "repairveld --version: '$output'"

# No serial device exists in this root: the list is empty, and says so.
output=$(repairveld --list 2>&1) || fail "repairveld --list exits with $?"
grep -q '/dev/' <<<"$output" && fail "repairveld --list shows a device: $output"

mkdir devices received
timeout 120 repairveld-boardsim --link /tmp/devices/ttyUSB0 --save-dir /tmp/received \
    --timeout 60 --open-timeout 60 >board.out 2>board.log &
board=$!
trap 'kill "$board" 2>/dev/null' EXIT
for _ in $(seq 100); do
    [ -e devices/ttyUSB0 ] && break
    sleep 0.1
done

output=$(REPAIRVELD_DEVICE_DIR=/tmp/devices repairveld --list 2>&1) ||
    fail "repairveld --list with the board exits with $?"
grep -q "/tmp/devices/ttyUSB0" <<<"$output" ||
    fail "repairveld --list does not show the board: $output"

status=0
timeout 120 repairveld --port /tmp/devices/ttyUSB0 --image /tmp/image_repair.bin --yes \
    >repair.log 2>repair.err || status=$?
[ "$status" -eq 0 ] || fail "the repair exits with $status: $(cat repair.err)"
grep -q 'Прошика ПО ОК' repair.err || fail "the repair's outcome is not shown: $(cat repair.err)"
grep -q "Выбран порт '/tmp/devices/ttyUSB0'" repair.log || fail "the log is not as expected"
board_status=0
wait "$board" || board_status=$?
[ "$board_status" -eq 0 ] || fail "the simulated board ends with $board_status: $(tail -n 1 board.log)"
for k in 1 2 3; do
    cmp -s "sent/segment$k.bin" "received/segment$k.bin" || fail "segment $k differs"
done

[ "$failures" -eq 0 ] && echo "installed: --version, --list and a repair of repairveld-boardsim work"
[ "$failures" -eq 0 ]
