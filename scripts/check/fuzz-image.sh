#!/bin/sh
# Builds the repair image fuzzer (preset linux-fuzz), writes its seed corpus and runs it for
# about a minute. Fails on any crash, leak or sanitizer report.
#   FUZZ_BUILD_DIR  build folder (default: build/linux-fuzz)
#   FUZZ_SECONDS    run time (default: 60)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/linux-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake --preset linux-fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target image_fuzzer image_seeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/seeds" "$work/artifacts"
"$build/tests/fuzz/image_seeds" "$work/seeds"

# New inputs go to corpus; the seeds stay as written. A finding leaves its input in
# artifacts and a non-zero exit.
if ! "$build/tests/fuzz/image_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds"; then
    echo "image fuzzer: finding; its input:" >&2
    for artifact in "$work"/artifacts/*; do
        [ -e "$artifact" ] && od -A d -t x1 "$artifact" | head -n 20 >&2
    done
    exit 1
fi
