#!/usr/bin/env bash
# Cross-compiles the framework's juce_core, juce_events, juce_graphics, juce_audio_basics
# and juce_audio_formats against the static libraries that build-dependencies.sh put in
# PREFIX, links DependencyCheck.cpp with them into a Windows console program and runs it
# under Wine in a throwaway Wine prefix.
# Usage: tools/windows/check-dependencies.sh PREFIX
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

prefix=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
modules=${PLINTH_JUCE_MODULES:-/usr/share/juce/modules}
cxx=x86_64-w64-mingw32-g++-posix
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

module_names=(juce_core juce_events juce_graphics juce_audio_basics juce_audio_formats)
definitions=(
    -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1
    -DJUCE_USE_FLAC=1 -DJUCE_USE_OGGVORBIS=0 -DJUCE_USE_CURL=0 -DJUCE_WEB_BROWSER=0
    -DJUCE_DISPLAY_SPLASH_SCREEN=0 -DJUCE_REPORT_APP_USAGE=0 -DNDEBUG=1 -D_UNICODE -DUNICODE)
for module in "${module_names[@]}"; do
    definitions+=("-DJUCE_MODULE_AVAILABLE_$module=1")
done
flags=(-std=c++20 -O1 -w "${definitions[@]}" -I "$modules" -I "$prefix/include")

# One compiler per module, all at once: the largest module sets the wall time.
pids=()
for module in "${module_names[@]}" DependencyCheck; do
    if [ "$module" = DependencyCheck ]; then source=$here/DependencyCheck.cpp; else source=$modules/$module/$module.cpp; fi
    "$cxx" "${flags[@]}" -c "$source" -o "$scratch/$module.o" > "$scratch/$module.log" 2>&1 &
    pids+=("$!")
done
status=0
for index in "${!pids[@]}"; do
    if ! wait "${pids[$index]}"; then
        echo "-- compiling ${module_names[$index]:-DependencyCheck} failed:" >&2
        head -n 30 "$scratch/${module_names[$index]:-DependencyCheck}.log" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1

# Static runtime and static -l lookups: the program must run with no MinGW DLL beside it.
"$cxx" -static -static-libgcc -static-libstdc++ -o "$scratch/DependencyCheck.exe" "$scratch"/*.o \
    -L "$prefix/lib" -lFLAC -lpng16 -ljpeg -lz \
    -lws2_32 -lwininet -lversion -lshlwapi -lwinmm -limm32 -lole32 -loleaut32 -luuid \
    -lrpcrt4 -lcomdlg32 -lgdi32 -luser32 -lkernel32 -ldwrite -ld2d1 -ldxgi -ld3d11 -lshell32
if x86_64-w64-mingw32-objdump -p "$scratch/DependencyCheck.exe" | grep -i "DLL Name" \
        | grep -Eiq "libstdc|libgcc|libwinpthread|zlib1|libpng|libjpeg|libflac"; then
    echo "-- DependencyCheck.exe needs a MinGW DLL:" >&2
    x86_64-w64-mingw32-objdump -p "$scratch/DependencyCheck.exe" | grep -i "DLL Name" >&2
    exit 1
fi

# Debian's wine64 package puts its loader outside PATH (/usr/bin/wine is another package).
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# A 64-bit-only Wine complains about its missing 32-bit half while it sets up a prefix.
"$wine" wineboot --init > /dev/null 2>&1 || true
result=0
"$wine" "$scratch/DependencyCheck.exe" || result=$?
# The Wine server writes the prefix back when it ends: let it, before the prefix goes.
"$(dirname "$(readlink -f "$wine")")/wineserver" -w || true
exit "$result"
