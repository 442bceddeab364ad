#!/bin/sh
# Cross-builds the Windows programs and tests with mingw-w64 for both targets and runs the tests
# under Wine: x86_64 into build-win64/ under 64-bit Wine on every machine; i686 into build-win32/,
# under 32-bit Wine where this machine runs 32-bit programs (scripts/probe-i386.sh tries one),
# otherwise built only, as a compile and link check. Uses the Linux build in build/
# (scripts/build.sh) for the comparisons. VELTRANE_I386=no takes the 64-bit-only path anywhere.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-windows-deps.sh"

if probe=$("$root/scripts/probe-i386.sh"); then
  echo "Windows targets: x86_64 built and tested under 64-bit Wine;" \
    "i686 built and tested under 32-bit Wine (this machine runs 32-bit programs)."
  run_i686=yes
else
  echo "Windows targets: x86_64 built and tested under 64-bit Wine;" \
    "i686 built only, as a compile and link check (${probe#no: })."
  run_i686=""
fi

build() {  # build TRIPLE FOLDER
  prefix=$("$root/scripts/build-windows-deps.sh" "$1")
  cmake -S "$root" -B "$root/$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$1.cmake" \
    -DVELTRANE_WINDOWS_PREFIX="$prefix" -DVELTRANE_LINUX_BUILD_DIR="$root/build" \
    -DVELTRANE_WERROR="${VELTRANE_WERROR:-OFF}" >/dev/null
  cmake --build "$root/$2" -j "$(nproc)"
}

build x86_64-w64-mingw32 build-win64
build i686-w64-mingw32 build-win32

# One target at a time: each Wine prefix keeps a server of its own, and two at once only crowd
# the machine.
(cd "$root/build-win64" && ctest --output-on-failure -j "$(nproc)")
if [ -n "$run_i686" ]; then
  (cd "$root/build-win32" && ctest --output-on-failure -j "$(nproc)")
fi
