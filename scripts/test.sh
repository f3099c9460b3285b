#!/usr/bin/env bash
# Builds every preset and runs every test: the suites of the three Linux builds, the
# Windows builds' compile and program-file checks, the release packages as received (the
# zip's programs also started under Wine), the suites, the window (a short long day included)
# and the command line (a pulled cable included) of both Windows builds under Wine (the 32-bit
# one in an i386 root, prepared once per machine), and bounded fuzzing runs of the image
# reader and the boot exchange. Installs what is missing first.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1

jobs=${JOBS:-2}
steps_passed=0
steps_failed=0
failed_steps=()
tests_passed=0
tests_failed=0

step() {
    local name=$1
    shift
    echo
    echo "=== $name"
    local started=$SECONDS
    if "$@"; then
        steps_passed=$((steps_passed + 1))
        echo "=== $name: $((SECONDS - started)) s"
    else
        steps_failed=$((steps_failed + 1))
        failed_steps+=("$name")
        echo "=== $name: FAILED after $((SECONDS - started)) s"
    fi
}

build() {
    local preset=$1
    local log="build/$preset.log"
    cmake --preset "$preset" >"$log" 2>&1 || { cat "$log"; return 1; }
    cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
    echo "built $preset"
}

# What failing tests printed, shown again at the very end, where a log's tail is read.
failures=build/failures.txt
mkdir -p build && : >"$failures"

# Keeps the last lines of each failed test's output (ctest prints it after the test's line).
failure_excerpts() {
    awk 'function flush() { for (i = (n > 100 ? n - 100 : 0); i < n; i++) print kept[i]; n = 0 }
         /\*\*\*(Failed|Timeout|Exception)/ { flush(); keep = 1; print; next }
         /^ *Start +[0-9]+:|tests passed, [0-9]+ tests? failed/ { flush(); keep = 0 }
         keep { kept[n++] = $0 }
         END { flush() }'
}

# Runs a preset's tests and adds their counts to the totals.
run_ctest() {
    local preset=$1
    local output
    output=$(ctest --preset "$preset" --timeout 900 --output-on-failure --no-tests=error 2>&1)
    local status=$?
    echo "$output" | grep -E '^ *[0-9]+/[0-9]+ Test +#|tests passed|The following tests|^[[:space:]]+[0-9]+ - |Total Test time|Errors while' |
        tail -n 40
    if [ $status -ne 0 ]; then
        { echo "--- $preset"; echo "$output" | failure_excerpts; } >>"$failures"
    fi
    local summary
    summary=$(echo "$output" | grep -E 'tests passed, [0-9]+ tests? failed out of' | tail -n 1)
    if [ -n "$summary" ]; then
        local failed total
        failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
        total=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
        tests_passed=$((tests_passed + total - failed))
        tests_failed=$((tests_failed + failed))
    fi
    return $status
}

mkdir -p build
for preset in linux linux-asan linux-tsan; do
    step "build $preset" build "$preset"
    step "test $preset" run_ctest "$preset"
done
for preset in win32 win64; do
    step "build $preset" build "$preset"
done

step "program file of the 32-bit build" scripts/check/check-win32-pe.sh build/win32/app/RepairVELDLoader.exe
step "release packages" scripts/release/release.sh
step "Debian package, installed in a clean root" scripts/check/check-deb.sh build/release/*.deb
step "Windows zip" scripts/check/check-win32-zip.py build/release/*.zip
step "tests of the 64-bit build under Wine" scripts/wine/test-wine.sh win64
step "i386 root for the 32-bit build's tests" scripts/wine/emu32-setup.sh
step "tests of the 32-bit build under Wine" scripts/wine/test-wine.sh win32
step "Windows zip's programs start under Wine" scripts/check/check-win32-zip-starts.sh build/release/*.zip
step "fuzzing the image reader" scripts/check/fuzz-image.sh
step "fuzzing the boot exchange" scripts/check/fuzz-exchange.sh

echo
if [ -s "$failures" ]; then
    echo "what the failed tests printed:"
    head -n 200 "$failures"
fi
if [ "$steps_failed" -gt 0 ]; then
    echo "failed steps: ${failed_steps[*]}"
fi
echo "steps: $steps_passed passed, $steps_failed failed"
echo "ctest: $tests_passed passed, $tests_failed failed"
[ "$steps_failed" -eq 0 ]
