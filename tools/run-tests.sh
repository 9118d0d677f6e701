#!/usr/bin/env bash
# Builds everything (plug-ins, unit tests, hosting tests, benchmarks) and runs the whole
# test suite, then cross-builds the Windows plug-ins and tests them under Wine (build/windows),
# then the fuzz targets in a sanitizer build of their own and the race check in a
# ThreadSanitizer build of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${PLINTH_BUILD_DIR:-$top/build}"
jobs=$(nproc)

bash "$top/tools/install-dependencies.sh"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLINTH_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

# Whatever the tests start, hosts included, never asks the real news service.
export PLINTH_TEST_ISOLATED=1
# Every test runs once: the tests wait for what they need, not for fixed times, so a
# failure is a fault to look at, and a hang prints every thread's stack before its
# program is ended (see the README's test section).
ctest --test-dir "$build" --output-on-failure -j "$jobs"

PLINTH_BUILD_DIR="$build" bash "$top/tools/windows/build-and-test.sh"

bash "$top/tools/run-fuzzers.sh"
bash "$top/tools/run-tsan.sh"
