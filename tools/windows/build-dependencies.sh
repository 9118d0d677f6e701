#!/usr/bin/env bash
# Builds static MinGW-w64 (x86_64, posix threads) copies of the libraries that Debian's
# JUCE is repacked without and the Windows plug-in links: libjpeg-turbo (juce_graphics'
# JPEG loader), libpng (its PNG loader) and libFLAC (juce_audio_formats, JUCE_USE_FLAC=1).
# zlib comes ready-built from libz-mingw-w64-dev and is copied in beside them.
# Ogg/Vorbis is left out: every build of the shared code sets JUCE_USE_OGGVORBIS=0.
#
# Usage: tools/windows/build-dependencies.sh PREFIX
#   Installs headers into PREFIX/include, static libraries into PREFIX/lib, and pkg-config
#   files into PREFIX/lib/pkgconfig. Sources come from Debian's own source packages
#   (apt-get source), at the version of the Linux development package installed here, or
#   the newest the mirror still serves. A stamp per library, keyed on that installed
#   version and on the recipe in this file, lets a second run do nothing but check.
#   PLINTH_JOBS overrides the job count ($(nproc)).
# The build_* functions are called by name, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

prefix=$(realpath -m "$1")
jobs=${PLINTH_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
cxx=$triple-g++-posix
sysroot=/usr/$triple
stamps=$prefix/.stamps
work=$prefix/.work

for tool in "$cc" "$cxx" cmake ninja nasm dpkg-source apt-get; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is missing; run tools/install-dependencies.sh" >&2
        exit 1
    fi
done

# name, Debian source package, the Linux development package whose version is built,
# the archive whose absence makes a stamp worthless
libraries=(
    "jpeg libjpeg-turbo libjpeg62-turbo-dev libjpeg.a"
    "png libpng1.6 libpng-dev libpng16.a"
    "flac flac libflac-dev libFLAC.a"
)

compiler_id="$("$cc" --version | head -n 1) $(dpkg-query -W -f='${Version}' "gcc-mingw-w64-x86-64-posix" 2>/dev/null || true)"

# Options every library is configured with: a cross build into PREFIX that finds nothing
# of the build machine's own libraries.
cross_args=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_SYSTEM_PROCESSOR=AMD64
    -DCMAKE_C_COMPILER="$cc"
    -DCMAKE_CXX_COMPILER="$cxx"
    -DCMAKE_RC_COMPILER="$triple-windres"
    -DCMAKE_FIND_ROOT_PATH="$sysroot;$prefix"
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF
)

build_jpeg() {
    # Its own GNUInstallDirs takes a relative library folder from the working directory.
    # SIMD (nasm) keeps decoding the editor's large progressive artwork as fast as on Linux.
    cmake -S "$1" -B "$2" "${cross_args[@]}" \
        -DCMAKE_ASM_NASM_COMPILER=nasm \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
        -DREQUIRE_SIMD=ON -DWITH_CRT_DLL=ON -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
    cmake --build "$2" -j "$jobs"
    cmake --install "$2"
    # The framework compiles its JPEG code with JPEG_INTERNALS, which needs the private header.
    install -m 644 "$1/jpegint.h" "$prefix/include/"
    # The framework includes jpeglib.h inside a namespace of its own and, on MinGW, names
    # that namespace's `boolean`. The Windows jconfig.h skips its typedef once rpcndr.h has
    # declared a global one (windows.h always has by then), so declare it unconditionally:
    # the same type as rpcndr.h's, which C11 and C++ allow to be declared twice.
    local config=$prefix/include/jconfig.h
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/c\typedef unsigned char boolean;' "$config"
    grep -qx 'typedef unsigned char boolean;' "$config"
}

build_png() {
    cmake -S "$1" -B "$2" "${cross_args[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a"
    cmake --build "$2" -j "$jobs"
    cmake --install "$2"
}

build_flac() {
    # MinGW's fortify and stack-protector support lives in libssp, which a plug-in should not
    # drag along; the framework reads and writes FLAC through its own streams, without Ogg.
    cmake -S "$1" -B "$2" "${cross_args[@]}" \
        -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
        -DWITH_FORTIFY_SOURCE=OFF -DWITH_STACK_PROTECTOR=OFF
    cmake --build "$2" -j "$jobs"
    cmake --install "$2"
    # A static libFLAC must not be declared dllimport. The framework includes <FLAC/all.h>
    # without defining FLAC__NO_DLL, so the installed header defines it.
    local header=$prefix/include/FLAC/export.h
    if ! grep -q "plinth: static" "$header"; then
        { printf '/* plinth: static MinGW build, never imported from a DLL. */\n'
          printf '#ifndef FLAC__NO_DLL\n#define FLAC__NO_DLL\n#endif\n'
          cat "$header"; } > "$header.new"
        mv "$header.new" "$header"
    fi
    sed -i '/FLAC__NO_DLL/!s|^Cflags: .*|& -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"
}

# Everything a stamp depends on for one library: the source version and the recipe.
stamp_key() {
    local name=$1 source=$2 version=$3
    local recipe
    recipe=$({ declare -p cross_args; declare -f "build_$name"; } | sha256sum | cut -c1-16)
    echo "$source $version recipe=$recipe compiler=$compiler_id"
}

installed_source_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

# zlib is ready-built; copying it beside the others lets -L PREFIX/lib pick the static
# archive before the sysroot's libz.dll.a (which would make the plug-in need zlib1.dll).
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$stamps"
# Two builds sharing one PREFIX take turns.
exec 9> "$prefix/.lock"
flock 9
for file in include/zlib.h include/zconf.h lib/libz.a; do
    if ! cmp -s "$sysroot/$file" "$prefix/$file"; then
        install -m 644 "$sysroot/$file" "$prefix/$file"
    fi
done
# libpng.pc requires zlib: the sysroot's zlib.pc, pointed at the copy (no -L to the DLL).
zlib_version=$(sed -n 's/^Version: //p' "$sysroot/lib/pkgconfig/zlib.pc")
# shellcheck disable=SC2016
zlib_pc=$(printf '%s\n' "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
    'Name: zlib' 'Description: zlib compression library' "Version: $zlib_version" '' \
    'Libs: -L${libdir} -lz' 'Cflags: -I${includedir}')
if [ "$(cat "$prefix/lib/pkgconfig/zlib.pc" 2>/dev/null)" != "$zlib_pc" ]; then
    echo "$zlib_pc" > "$prefix/lib/pkgconfig/zlib.pc"
fi

pending=()
for entry in "${libraries[@]}"; do
    read -r name source devpackage archive <<<"$entry"
    version=$(installed_source_version "$devpackage")
    if [ -z "$version" ]; then
        echo "$0: $devpackage is not installed; run tools/install-dependencies.sh" >&2
        exit 1
    fi
    key=$(stamp_key "$name" "$source" "$version")
    if [ -f "$stamps/$name" ] && [ "$(head -n 1 "$stamps/$name")" = "$key" ] \
            && [ -f "$prefix/lib/$archive" ]; then
        echo "-- $name: up to date ($(sed -n 2p "$stamps/$name"))"
    else
        pending+=("$name $source $version")
    fi
done

if [ ${#pending[@]} -eq 0 ]; then
    exit 0
fi

# A private apt state with deb-src entries derived from this machine's own sources, in a
# temporary folder: the system's apt configuration and lists stay untouched, and no mirror
# name is written into the build tree or the repository.
apt_state=$(mktemp -d)
trap 'rm -rf "$apt_state"' EXIT
mkdir -p "$apt_state/parts" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
source_list=""
source_parts=""
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
: > "$apt_state/sources.list"
derive_one_line() { sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$1"; }
if [ -f "$source_list" ]; then
    derive_one_line "$source_list" >> "$apt_state/sources.list"
fi
for file in "$source_parts"*.list; do
    [ -f "$file" ] && derive_one_line "$file" >> "$apt_state/sources.list"
done
for file in "$source_parts"*.sources; do
    [ -f "$file" ] && sed -E 's/^[Tt]ypes:.*/Types: deb-src/' "$file" > "$apt_state/parts/$(basename "$file")"
done
apt_options=(
    -o Dir::Etc::SourceList="$apt_state/sources.list"
    -o Dir::Etc::SourceParts="$apt_state/parts"
    -o Dir::State::Lists="$apt_state/lists"
    -o Dir::Cache="$apt_state/cache"
    -o Dir::Cache::pkgcache=
    -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root
)
echo "-- fetching the source indexes"
apt-get "${apt_options[@]}" -qq update

# Fetches SOURCE at VERSION, or at the newest version the sources offer when the mirror
# has moved on; prints the version fetched.
fetch_source() {
    local source=$1 version=$2 into=$3
    local candidates
    candidates=$({ echo "$version"
                   apt-cache "${apt_options[@]}" showsrc "$source" 2>/dev/null \
                       | sed -n 's/^Version: //p' | sort -u -r -V; } | awk '!seen[$0]++')
    local candidate
    for candidate in $candidates; do
        rm -rf "${into:?}"/*
        if (cd "$into" && apt-get "${apt_options[@]}" -qq source --download-only \
                "$source=$candidate" >/dev/null 2>&1); then
            echo "$candidate"
            return 0
        fi
    done
    echo "$0: no source of $source could be fetched" >&2
    return 1
}

# Fetching is quick and shares the apt state, so every source is fetched first, one at a
# time; the builds then run side by side, since each spends much of its time in serial
# configure checks.
mkdir -p "$work"
fetched_versions=()
for entry in "${pending[@]}"; do
    read -r name source version <<<"$entry"
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    fetched_versions+=("$(fetch_source "$source" "$version" "$work/$name")")
    # apt has checked the files against the signed indexes; the uploader's signature that
    # dpkg-source also looks for needs a keyring this build does not install.
    (cd "$work/$name" && dpkg-source -q -x ./*.dsc source >"$work/$name.log" 2>&1) || {
        cat "$work/$name.log" >&2
        exit 1
    }
done

builds=()
for index in "${!pending[@]}"; do
    read -r name source version <<<"${pending[$index]}"
    fetched=${fetched_versions[$index]}
    echo "-- $name: building $source $fetched"
    (cd "$work"; "build_$name" "$work/$name/source" "$work/$name/build") >> "$work/$name.log" 2>&1 &
    builds+=("$! $name $source $version $fetched")
done

failed=0
for build in "${builds[@]}"; do
    read -r pid name source version fetched <<<"$build"
    if wait "$pid"; then
        printf '%s\n%s %s\n' "$(stamp_key "$name" "$source" "$version")" "$source" "$fetched" \
            > "$stamps/$name"
        rm -rf "${work:?}/$name" "$work/$name.log"
    else
        tail -n 40 "$work/$name.log" >&2
        echo "$0: building $name failed; the whole log is $work/$name.log" >&2
        failed=1
    fi
done
exit "$failed"
