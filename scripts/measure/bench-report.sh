#!/usr/bin/env bash
# How fast repairveld --report reads a large records file, and how much memory it takes:
# makes a records file of SIZE_MB (default 1024) of realistic records (a month of four
# benches, eight adapters each, two images, every outcome, whole logs, a torn line now and
# then), then times the report on it as text, with --csv as well and with --html as well,
# and reads each one's peak resident memory (/usr/bin/time -v) and the sizes written. The
# file is read once before, so that the figures are the program's and not the disk's.
#   scripts/measure/bench-report.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target repairveld >/dev/null
repairveld=build/linux/cli/repairveld

folder=$(mktemp -d "${1:-/tmp}/repairveld-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
records=$folder/records.jsonl

python3 - "$records" "${SIZE_MB:-1024}" tests/e2e/complete_log_2500_30000_12345.txt <<'PY'
import json, random, sys

path, megabytes, log_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(17)
whole_log = open(log_path, encoding="utf-8").read().splitlines()
exchange = whole_log[10:30]  # the exchange's lines, once
preamble = whole_log[:10]
images = [("/srv/images/image_repair.bin", "0232be0d71d0201d3f85cf2d723f969507676a0e02a9ff37d5643d72a50a5a18"),
          ("/srv/images/image_repair_v2.bin", "9f1c3b5e2d7a4c6b8e0f1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f")]
failures = [(5, "Timeout error"), (2, "Timeout error"), (8, "Timeout error"),
            (0, "Timeout error"), (4, "Error wait power key"), (3, "Error BootID receive = 'BOOT 2.1'")]

def log_for(port, prompts_seen, whole):
    lines = [line.replace("@PORT@", port).replace("NUMBER", "3") for line in preamble]
    seen = 0
    cut = len(exchange)
    for index, line in enumerate(exchange):
        if line.startswith("Found "):
            if seen == prompts_seen:
                cut = index
                break
            seen += 1
    done = exchange[:cut]
    return lines + done + done + ([] if whole else ["Timeout error"]) + ["Закрыли порт"]

def record(bench, slot):
    port = f"/dev/ttyUSB{slot - 1}"
    image_path, sha = images[slot % 2]
    roll = random.random()
    if roll < 0.82:
        outcome, failure, prompts, stage = "repaired", None, 9, "done"
    elif roll < 0.97:
        prompts, failure = random.choice(failures)
        outcome = "failed"
        stage = ["first_loader"] * 4 + ["main_image"] + ["fill"] * 3 + ["done"] * 2
        stage = stage[prompts]
    elif roll < 0.99:
        outcome, failure, prompts, stage = "not started", f"Ошибка открытия '{port}'", 0, None
    else:
        outcome, failure, prompts, stage = "not finished", "Run abandoned", 4, "main_image"
    duration = round(random.gauss(92, 3), 3) if outcome == "repaired" else round(random.uniform(1, 60), 3)
    serial = f"A{bench}{slot:04d}"
    return {
        "format": 1, "tool_version": "1.0.0.1", "slot": slot, "start": "@START@", "end": "@END@",
        "duration_seconds": duration, "host": f"bench-{bench}",
        "port": {"name": port, "identity": {
            "name": port, "kind": "usb", "description": "USB serial adapter", "driver": "ftdi_sio",
            "vendor_id": "0403", "product_id": "6001", "manufacturer": "FTDI",
            "product": "FT232R USB UART", "serial_number": serial, "location": f"1-1.{slot}",
            "device": port,
            "by_id": f"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_{serial}-if00-port0",
            "by_path": f"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.{slot}:1.0-port0"}},
        "image": {"path": image_path, "size": 1048600, "sha256": sha, "segments": [2500, 1033755, 12345]},
        "outcome": outcome, "failure": failure, "adapter_gone": False,
        "bytes_sent": 1048600 if outcome == "repaired" else 2500 * min(prompts, 3),
        "stage": stage, "prompts_seen": prompts,
        "log": log_for(port, prompts, outcome == "repaired") if outcome != "not started" else [],
    }

def utc(second):
    day, second = divmod(second, 86400)
    return f"2026-12-{day + 1:02d}T{second // 3600:02d}:{second // 60 % 60:02d}:{second % 60:02d}.000Z"

# A pool of records written again and again under new times keeps the making quick.
pool = []
for n in range(4000):
    made = record(1 + n % 4, 1 + n % 8)
    pool.append((json.dumps(made, ensure_ascii=False, separators=(",", ":")), int(made["duration_seconds"])))
limit = megabytes * 1024 * 1024
written = count = 0
with open(path, "w", encoding="utf-8") as out:
    while written < limit:
        text, duration = pool[count % len(pool)]
        start = count * 30 * 86400 // 720000  # a month's worth
        line = text.replace("@START@", utc(start), 1).replace("@END@", utc(start + duration), 1)
        if count % 100000 == 99999:
            line = line[:len(line) // 2]  # a line torn by a crash
        data = line + "\n"
        out.write(data)
        written += len(data.encode("utf-8"))
        count += 1
print(f"{count} lines, {written / 1024 / 1024:.0f} MB", file=sys.stderr)
PY

cat "$records" >/dev/null
measure() {
    local label=$1
    shift
    # What an earlier run wrote reaches the disk first, not within this run's flush.
    sync
    /usr/bin/time -v "$repairveld" --report "$records" "$@" >"$folder/out.txt" 2>"$folder/time.txt"
    awk -v label="$label" -F': ' '
        /Elapsed \(wall clock\)/ { wall = $2 }
        /User time/ { user = $2 }
        /System time/ { sys = $2 }
        /Maximum resident set size/ { rss = $2 }
        END { printf "%-22s wall %s  user %s s  system %s s  peak memory %.1f MB\n",
              label, wall, user, sys, rss / 1024 }' "$folder/time.txt"
}
measure "summary" 
measure "summary and CSV" --csv "$folder/runs.csv"
echo "CSV: $(($(stat -c %s "$folder/runs.csv") / 1024 / 1024)) MB"
measure "summary and page" --html "$folder/page.html"
echo "page: $(($(stat -c %s "$folder/page.html") / 1024)) KB"
head -4 "$folder/out.txt"
