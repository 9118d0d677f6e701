#!/usr/bin/env bash
# Builds the plug-ins in release mode and installs them for the current user:
# VST3 into ~/.vst3, VST2 into ~/.vst, CLAP into ~/.clap.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${PLINTH_BUILD_DIR:-$top/build-release}"

bash "$top/tools/install-dependencies.sh"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLINTH_BUILD_TESTS=OFF
cmake --build "$build"

artefacts="$build/PlinthVanta_artefacts/Release"

mkdir -p "$HOME/.vst3" "$HOME/.vst" "$HOME/.clap"
rm -rf "$HOME/.vst3/PlinthVanta.vst3"
cp -R "$artefacts/VST3/PlinthVanta.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/PlinthVanta.so" "$HOME/.vst/"
cp "$artefacts/CLAP/PlinthVanta.clap" "$HOME/.clap/"
echo "Installed $HOME/.vst3/PlinthVanta.vst3, $HOME/.vst/PlinthVanta.so and $HOME/.clap/PlinthVanta.clap"
