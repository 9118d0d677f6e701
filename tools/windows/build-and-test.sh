#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-ins (VST3 bundle, VST2 DLL and CLAP DLL) on Linux with
# MinGW-w64 and runs the Windows test hosts on them under Wine.
#
# Usage: tools/windows/build-and-test.sh [--build-only]
#   The build lives in $PLINTH_BUILD_DIR/windows (default build/windows), the static Windows
#   libraries in its dependencies/ folder and Wine's prefix in its wine-prefix/ folder; all
#   three are kept, so a second run only rebuilds what changed. The plug-ins end up in
#   build/windows/PlinthVanta_artefacts/Release/{VST3,VST,CLAP}/. PLINTH_JOBS overrides the job
#   count ($(nproc)), for the build and the dependencies.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build="${PLINTH_BUILD_DIR:-$top/build}/windows"
jobs=${PLINTH_JOBS:-$(nproc)}
export PLINTH_JOBS=$jobs

run_tests=1
case "${1:-}" in
    "") ;;
    --build-only) run_tests=0 ;;
    *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac

bash "$top/tools/install-dependencies.sh"
bash "$top/tools/windows/build-dependencies.sh" "$build/dependencies"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

tests=OFF
if [ "$run_tests" -eq 1 ]; then
    tests=ON
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/tools/windows/mingw-w64-x86_64.cmake" \
    -DPLINTH_WINDOWS_DEPENDENCIES="$build/dependencies" \
    -DPLINTH_BUILD_TESTS="$tests" "${launcher[@]}"
cmake --build "$build" -j "$jobs"

if [ "$run_tests" -eq 1 ]; then
    # Every test runs once, as on Linux: a failure counts the first time.
    ctest --test-dir "$build" --output-on-failure
fi
