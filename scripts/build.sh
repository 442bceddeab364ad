#!/bin/sh
# Configures and builds everything into build/.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_WERROR="${VELTRANE_WERROR:-OFF}" >/dev/null
cmake --build build -j "$(nproc)"
