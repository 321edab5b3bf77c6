#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (CMake + Ninja).
# Extra arguments go to the configure step (for example -DTD_SANITIZE=ON -B build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TD_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
