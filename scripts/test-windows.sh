#!/bin/sh
# Cross-builds the Windows (i686) programs and tests with mingw-w64 into build-win32/ and runs the
# tests under Wine. Uses the Linux build in build/ (scripts/build.sh) for the comparisons.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-windows-deps.sh"
prefix=$("$root/scripts/build-windows-deps.sh" i686-w64-mingw32)
cd "$root"
cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DVELTRANE_WINDOWS_PREFIX="$prefix" -DVELTRANE_LINUX_BUILD_DIR="$root/build" \
  -DVELTRANE_WERROR="${VELTRANE_WERROR:-OFF}" >/dev/null
cmake --build build-win32 -j "$(nproc)"
cd build-win32
ctest --output-on-failure -j "$(nproc)"
