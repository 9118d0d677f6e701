#!/usr/bin/env bash
# Builds the race stress program with clang and ThreadSanitizer in a build directory of its
# own and runs it for a bounded time (PLINTH_RACE_SECONDS, default 8); any report fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${PLINTH_RACE_BUILD_DIR:-$top/build-tsan}"
jobs="${PLINTH_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLINTH_BUILD_RACE_CHECK=ON -DPLINTH_RACE_SECONDS="${PLINTH_RACE_SECONDS:-8}" ${PLINTH_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"

ctest --test-dir "$build" --output-on-failure
