#!/usr/bin/env bash
# What appending a record costs as the records file grows: each append copies the file under
# its lock, flushes the copy and renames it over the file (so that a crash never leaves half
# a record). Times 20 appends of a 1.5 KB record to files of 1, 10 and 100 MB in FOLDER
# (default: a temporary folder under /tmp, on the disk the records would live on).
#   scripts/bench-record.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset linux >/dev/null
cmake --build --preset linux -j 2 --target record_append >/dev/null
append=build/linux/tests/records/record_append

folder=$(mktemp -d "${1:-/tmp}/repairveld-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
appends=20
printf '%-10s %-14s %s\n' "file" "records in it" "ms per append"
for megabytes in 1 10 100; do
    file=$folder/records-$megabytes.jsonl
    count=$(python3 - "$file" "$megabytes" <<'PY'
import sys
line = '{"writer":0,"n":0,"pad":"' + "x" * 1500 + '"}\n'
count = int(sys.argv[2]) * 1024 * 1024 // len(line)
with open(sys.argv[1], "w") as f:
    f.write(line * count)
print(count)
PY
)
    start=$(date +%s%N)
    "$append" "$file" 1 "$appends" 1500
    end=$(date +%s%N)
    awk -v mb="$megabytes MB" -v count="$count" -v ns=$((end - start)) -v n="$appends" \
        'BEGIN { printf "%-10s %-14s %.1f\n", mb, count, ns / n / 1e6 }'
done
