#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers in a build directory of their own
# and gives each a bounded number of executions (PLINTH_FUZZ_RUNS, default 4000).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${PLINTH_FUZZ_BUILD_DIR:-$top/build-fuzz}"
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLINTH_BUILD_FUZZERS=ON -DPLINTH_FUZZ_RUNS="${PLINTH_FUZZ_RUNS:-4000}"
cmake --build "$build" -j "$jobs"

ctest --test-dir "$build" --output-on-failure -j "$jobs"
