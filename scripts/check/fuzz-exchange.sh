#!/bin/sh
# Builds the boot exchange fuzzer (preset linux-fuzz) and runs it from the corpus in
# tests/fuzz/exchange_corpus for about a minute, or for a number of executions. Each input
# plays the board against a whole repair run; fails on any broken rule, crash, hang, leak or
# sanitizer report.
#   FUZZ_BUILD_DIR  build folder (default: build/linux-fuzz)
#   FUZZ_SECONDS    run time (default: 60)
#   FUZZ_RUNS       a number of executions instead of a run time (e.g. 10000000)
#   FUZZ_KEEP       folder that keeps the inputs found (default: a temporary one)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/linux-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake --preset linux-fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target exchange_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/artifacts"
found=${FUZZ_KEEP:-$work/found}
mkdir -p "$found"

if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=-runs=$FUZZ_RUNS
else
    limit=-max_total_time=$seconds
fi

# The run and its worker hand events to each other many times per input; kept on one
# processor they do so without waking another, more than twice as fast.
cpu=$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[-,].*//') || cpu=
pin=
if [ -n "$cpu" ]; then
    pin="taskset -c $cpu"
fi

# Inputs that feed the first wait its limit of other bytes take tens of milliseconds, the
# others below one: the schedule favours the quick ones. AddressSanitizer keeps some memory
# for every thread it has seen and each input starts a worker, so the memory grows by about
# 200 bytes an input: ten million end near 2.5 GB. New inputs go to the found folder; the
# corpus stays as it is. A finding leaves its input in artifacts and a non-zero exit.
if ! $pin "$build/tests/fuzz/exchange_fuzzer" "$limit" -timeout=10 -rss_limit_mb=4096 \
    -detect_leaks=1 -entropic_scale_per_exec_time=1 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$found" "$root/tests/fuzz/exchange_corpus"; then
    echo "exchange fuzzer: finding; its input (add it to tests/fuzz/exchange_corpus):" >&2
    for artifact in "$work"/artifacts/*; do
        [ -e "$artifact" ] && od -A d -t x1 "$artifact" | head -n 20 >&2
    done
    exit 1
fi
