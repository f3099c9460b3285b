#!/usr/bin/env bash
# repairveld --list, --list --json and --port by identity over the fake port bench: USB
# adapters (one with a serial number, two identical ones in different sockets, a CDC ACM
# device, a four-port adapter in one socket), a UART, a UART slot without hardware and a
# pseudo-terminal. Then the rules of the options, one table of usage errors.
# Usage: identity_e2e.sh REPAIRVELD FAKE_PORT_BENCH
set -uo pipefail

repairveld=$1
fake_port_bench=$2

work=$(mktemp -d /tmp/repairveld-identity.XXXXXX)
bench_pid=
cleanup() {
    if [ -n "$bench_pid" ]; then
        kill "$bench_pid" 2>/dev/null
        wait "$bench_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/e2e_checks.sh"

bench=$work/bench
"$fake_port_bench" "$bench" >"$work/bench.env" 2>"$work/bench.err" &
bench_pid=$!
for _ in $(seq 100); do
    [ -e "$bench/ready" ] && break
    sleep 0.05
done
[ -e "$bench/ready" ] || { echo "fake_port_bench did not start: $(cat "$work/bench.err")" >&2; exit 1; }
export REPAIRVELD_DEVICE_DIR=$bench/dev REPAIRVELD_SYSFS_ROOT=$bench/sys
dev=$REPAIRVELD_DEVICE_DIR
pts() { readlink "$dev/$1"; }

# Runs repairveld; stdout, stderr and the exit status in out, err and status.
run() {
    status=0
    "$repairveld" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

# --list: the scan's order, one line a port, the UART slot without hardware left out.
run --list
cat >"$work/expected" <<TEXT
$dev/ttyS0    16550A UART, driver serial
$dev/ttyUSB0  USB 0403:6001 FTDI FT232R USB UART, serial A12345, location 1-1.1, driver ftdi_sio, $dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0
$dev/ttyACM0  USB 2e8a:000a Example Works Bench Probe, serial E6614C311B, location 1-1.4, interface 0, driver cdc_acm, $dev/serial/by-id/usb-Example_Works_Bench_Probe_E6614C311B-if00, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4:1.0
$dev/ttyUSB1  USB 1a86:7523 USB Serial, no serial number, location 1-1.2, driver ch341, $dev/serial/by-id/usb-1a86_USB_Serial-if00-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0
$dev/ttyUSB2  USB 1a86:7523 USB Serial, no serial number, location 1-1.3, driver ch341, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0
$dev/ttyUSB3  USB 0403:6011 FTDI Quad RS232-HS, serial FT4ABCDE, location 1-1.5, interface 0, driver ftdi_sio, $dev/serial/by-id/usb-FTDI_Quad_RS232-HS_FT4ABCDE-if00-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.5:1.0-port0
$dev/ttyUSB4  USB 0403:6011 FTDI Quad RS232-HS, serial FT4ABCDE, location 1-1.5, interface 1, driver ftdi_sio, $dev/serial/by-id/usb-FTDI_Quad_RS232-HS_FT4ABCDE-if01-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.5:1.1-port0
$dev/ttyS5    pseudo-terminal, $(pts ttyS5)
$dev/ttyUSB5  USB 0403:6011 FTDI Quad RS232-HS, serial FT4ABCDE, location 1-1.5, interface 2, driver ftdi_sio, $dev/serial/by-id/usb-FTDI_Quad_RS232-HS_FT4ABCDE-if02-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.5:1.2-port0
$dev/ttyUSB6  USB 0403:6011 FTDI Quad RS232-HS, serial FT4ABCDE, location 1-1.5, interface 3, driver ftdi_sio, $dev/serial/by-id/usb-FTDI_Quad_RS232-HS_FT4ABCDE-if03-port0, $dev/serial/by-path/pci-0000:00:14.0-usb-0:1.5:1.3-port0
TEXT
check "--list exit status 0" [ "$status" -eq 0 ]
if diff -u "$work/expected" "$work/out"; then pass "--list lines"; else fail "--list lines differ"; fi
check "--list says nothing on stderr" [ ! -s "$work/err" ]

# --list --json, parsed back: the same ports, with their fields.
run --list --json
check "--list --json exit status 0" [ "$status" -eq 0 ]
if python3 - "$work/out" "$dev" "$(pts ttyUSB0)" <<'PY'
import json, sys
out, dev, usb0 = sys.argv[1], sys.argv[2], sys.argv[3]
with open(out, encoding="utf-8") as f:
    text = f.read()
assert text.count("\n") == 1, "one line of JSON"
ports = json.loads(text)
names = [p["name"] for p in ports]
assert names == [dev + "/" + n for n in ("ttyS0", "ttyUSB0", "ttyACM0", "ttyUSB1", "ttyUSB2",
                                         "ttyUSB3", "ttyUSB4", "ttyS5", "ttyUSB5", "ttyUSB6")], names
by_name = {p["name"].rsplit("/", 1)[1]: p for p in ports}
assert by_name["ttyUSB0"] == {
    "name": dev + "/ttyUSB0", "kind": "usb", "description": "USB serial adapter",
    "driver": "ftdi_sio", "vendor_id": "0403", "product_id": "6001", "manufacturer": "FTDI",
    "product": "FT232R USB UART", "serial_number": "A12345", "location": "1-1.1",
    "device": usb0,
    "by_id": dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
    "by_path": dev + "/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0"}, by_name["ttyUSB0"]
for twin, location in (("ttyUSB1", "1-1.2"), ("ttyUSB2", "1-1.3")):
    p = by_name[twin]
    assert (p["vendor_id"], p["product_id"], p["location"]) == ("1a86", "7523", location), p
    assert "serial_number" not in p and "manufacturer" not in p, p
assert by_name["ttyACM0"]["driver"] == "cdc_acm" and by_name["ttyACM0"]["interface"] == 0
for number, quad in enumerate(("ttyUSB3", "ttyUSB4", "ttyUSB5", "ttyUSB6")):
    p = by_name[quad]
    assert (p["product_id"], p["serial_number"], p["location"], p["interface"]) == \
        ("6011", "FT4ABCDE", "1-1.5", number), p
    assert list(p).index("interface") == list(p).index("location") + 1, p
assert all("interface" not in by_name[n] for n in ("ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0")), by_name
assert (by_name["ttyS0"]["kind"], by_name["ttyS0"]["description"]) == ("uart", "16550A UART")
assert "vendor_id" not in by_name["ttyS0"]
assert by_name["ttyS5"]["kind"] == "pseudo-terminal"
PY
then pass "--list --json parsed back"; else fail "--list --json: $(cat "$work/out")"; fi

# A port that another program holds is not listed.
flock "$dev/ttyUSB1" "$repairveld" --list >"$work/out" 2>"$work/err"
check "held port left out of --list" [ "$(grep -c . "$work/out")" -eq 9 ]
check "only the held port left out" bash -c "! grep -q '^$dev/ttyUSB1 ' '$work/out'"

# --port by identity: the one port that matches is the one the run opens (the missing image
# ends the run after the open).
for case in "usb:0403:6001=ttyUSB0" "usb:403:6001:a12345=ttyUSB0" "location:1-1.3=ttyUSB2" \
    "usb:2E8A:000A=ttyACM0" "$dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0=" \
    "usb:0403:6011:ft4abcde:if2=ttyUSB5" "location:1-1.5:if3=ttyUSB6" "usb:0403:6011:if0=ttyUSB3"; do
    selector=${case%=*}
    expected=${case##*=}
    [ -n "$expected" ] && expected=$dev/$expected || expected=$selector
    run --port "$selector" --yes --image "$work/missing.bin"
    if [ "$status" -eq 1 ] && [ "$(head -n 1 "$work/out")" == "Выбран порт '$expected'" ] &&
        grep -qx "Открыли '$expected'" "$work/out"; then
        pass "--port $selector opens $expected"
    else
        fail "--port $selector: status $status, log: $(head -n 3 "$work/out") $(cat "$work/err")"
    fi
done

# A port held by another program still matches: the run, not the choice, reports it.
flock "$dev/ttyUSB2" "$repairveld" --port location:1-1.3 --yes --image "$work/missing.bin" \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
check "held port chosen by location, its open fails" \
    [ "$status" -eq 1 -a "$(tail -n 1 "$work/out")" == "Ошибка открытия '$dev/ttyUSB2'" ]

# No match and two matches: usage errors on stderr that list the candidates, nothing run.
usage_error() {
    local selector=$1 headline=$2
    shift 2
    run --port "$selector" --yes --image "$work/missing.bin"
    local ok=1 line
    [ "$status" -eq 2 ] || ok=0
    [ ! -s "$work/out" ] || ok=0
    [ "$(head -n 1 "$work/err")" == "repairveld: $headline" ] || ok=0
    for line in "$@"; do
        grep -q "^  $dev/$line " "$work/err" || ok=0
    done
    [ "$(grep -c '^  ' "$work/err")" -eq $# ] || ok=0
    if [ $ok -eq 1 ]; then pass "--port $selector: usage error"; else fail "--port $selector: status $status: $(cat "$work/err")"; fi
}
usage_error usb:1a86:7523 \
    "2 serial ports match usb:1a86:7523; name one by its serial number, location or name:" \
    ttyUSB1 ttyUSB2
usage_error usb:0403:6011 \
    "4 serial ports match usb:0403:6011; name one by its interface, e.g. usb:0403:6011:if1, or by its name:" \
    ttyUSB3 ttyUSB4 ttyUSB5 ttyUSB6
present_ports=(ttyS0 ttyUSB0 ttyACM0 ttyUSB1 ttyUSB2 ttyUSB3 ttyUSB4 ttyS5 ttyUSB5 ttyUSB6)
usage_error usb:0403:6001:B0000 "no serial port matches usb:0403:6001:B0000; the ports present are:" \
    "${present_ports[@]}"
usage_error location:2-1 "no serial port matches location:2-1; the ports present are:" \
    "${present_ports[@]}"
usage_error location:1-1.5:if4 "no serial port matches location:1-1.5:if4; the ports present are:" \
    "${present_ports[@]}"
usage_error usb:0403 \
    "'usb:0403' is not usb:VID:PID[:SERIAL][:ifN] with VID and PID in hex, e.g. usb:0403:6001"

# No ports at all.
mkdir "$work/empty"
REPAIRVELD_DEVICE_DIR=$work/empty run --list --json
check "--list --json with no ports: []" [ "$status" -eq 0 -a "$(cat "$work/out")" == "[]" ]
REPAIRVELD_DEVICE_DIR=$work/empty run --list
check "--list with no ports: a note on stderr" \
    [ "$status" -eq 0 -a ! -s "$work/out" -a "$(cat "$work/err")" == "repairveld: no serial port can be opened" ]
REPAIRVELD_DEVICE_DIR=$work/empty run --port usb:0403:6001
check "--port with no ports: usage error" \
    [ "$status" -eq 2 -a "$(head -n 1 "$work/err")" == "repairveld: no serial port matches usb:0403:6001: no serial port is present" ]

# broken REASON ARGUMENTS...: a usage error, exit status 2, with REASON as the first line on
# standard error and the pointer to --help as the last; nothing on standard output, nothing
# run (a station that started after all would be stopped by the time limit).
broken() {
    local reason=$1
    shift
    status=0
    timeout 20 "$repairveld" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -eq 2 ] && [ ! -s "$work/out" ] &&
        [ "$(head -n 1 "$work/err")" == "repairveld: $reason" ] &&
        [ "$(tail -n 1 "$work/err")" == "Try 'repairveld --help' for more information." ]; then
        pass "usage error: $reason"
    else
        fail "usage error for $*: status $status: $(cat "$work/out" "$work/err")"
    fi
}
seventeen=()
for n in $(seq 17); do
    seventeen+=(--port "port$n")
done
broken "unknown argument '--fast'" --port port1 --fast
broken "--port is given once, unless with --station" --port port1 --port port2
broken "--all, --match, --boards and --hold go with --station" --all
broken "--all, --match, --boards and --hold go with --station" --port port1 --match usb:1a86:7523
broken "--all, --match, --boards and --hold go with --station" --port port1 --boards 3
broken "a station has at most 16 slots" --station "${seventeen[@]}"
broken "--boards needs a number of runs from 1 on, not '0'" --station --all --boards 0
broken "option --record needs a value" --port port1 --record
broken "--record needs a file name" --station --all --record=
broken "2 serial ports match usb:1a86:7523; name one by its serial number, location or name:" \
    --station --port port1 --port usb:1a86:7523
broken "'usb:0403' is not usb:VID:PID[:SERIAL][:ifN] with VID and PID in hex, e.g. usb:0403:6001" \
    --station --port usb:0403
broken "the port location:1-1.1 is given twice" --station --port location:1-1.1 --port location:1-1.1
broken "the port $dev/ttyUSB5 is given twice, also as usb:0403:6011:FT4ABCDE:if2" \
    --station --port usb:0403:6011:FT4ABCDE:if2 --port "$dev/ttyUSB5"
broken "'location:1-1.5:ifx' does not end with a USB interface: :if0 to :if255, e.g. location:1-1.5:if1 (see --list)" \
    --station --port location:1-1.5:ifx
broken "--match takes usb:VID:PID[:SERIAL][:ifN], not 'location:1-1.2'" --station --all --match location:1-1.2

checks_end "repairveld identity end to end"
