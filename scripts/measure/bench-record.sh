#!/usr/bin/env bash
# What appending a record costs as the records file grows: each append takes the file's lock,
# writes the line at the file's end and flushes it to disk, so the cost should not depend on
# the file's size. Times APPENDS appends (default 200) of a 1.5 KB record to files of 1 MB,
# 100 MB and 1 GB in FOLDER (default: a temporary folder under /tmp, on the disk the records
# would live on), and, for comparison, what one fdatasync of a small write costs there.
#   scripts/measure/bench-record.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target record_append >/dev/null
append=build/linux/tests/records/record_append

folder=$(mktemp -d "${1:-/tmp}/repairveld-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
appends=${APPENDS:-200}

# One flush of a small write, the floor of an append that must reach the disk.
flush_ms=$(python3 - "$folder/flush" "$appends" <<'PY'
import os, sys, time
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
n = int(sys.argv[2])
start = time.perf_counter()
for _ in range(n):
    os.write(fd, b"x" * 1500 + b"\n")
    os.fdatasync(fd)
print(f"{(time.perf_counter() - start) / n * 1000:.2f}")
PY
)

printf '%-8s %-14s %s\n' "file" "records in it" "ms per append"
for megabytes in 1 100 1024; do
    file=$folder/records-$megabytes.jsonl
    count=$(python3 - "$file" "$megabytes" <<'PY'
import sys
line = ('{"writer":0,"n":0,"pad":"' + "x" * 1500 + '"}\n').encode()
count = int(sys.argv[2]) * 1024 * 1024 // len(line)
block = line * 1000
with open(sys.argv[1], "wb") as f:
    for _ in range(count // 1000):
        f.write(block)
    f.write(line * (count % 1000))
print(count)
PY
)
    sync "$file"
    start=$(date +%s%N)
    "$append" "$file" 1 "$appends" 1500
    end=$(date +%s%N)
    label=$([ "$megabytes" -ge 1024 ] && echo "$((megabytes / 1024)) GB" || echo "$megabytes MB")
    awk -v size="$label" -v count="$count" -v ns=$((end - start)) -v n="$appends" \
        'BEGIN { printf "%-8s %-14s %.2f\n", size, count, ns / n / 1e6 }'
    rm -f "$file"
done
echo "one fdatasync of a 1.5 KB append: $flush_ms ms"
