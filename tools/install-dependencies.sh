#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the benchmarks need.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3 flac gdb
    juce-modules-source fst-dev dpf-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev libglib2.0-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libgl-dev libgl1-mesa-dri
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth libxres-dev libxtst-dev zam-plugins calf-plugins
    python3-cairo python3-numpy python3-fonttools libjpeg-turbo-progs fonts-open-sans
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm dpkg-dev wine64
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
