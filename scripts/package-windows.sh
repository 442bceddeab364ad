#!/bin/sh
# Builds the Windows installer (an MSI, with wixl) from each Windows build that exists:
# build-win64/ gives veltrane-<version>-x64.msi, build-win32/ gives veltrane-<version>-x86.msi,
# each written into its build folder. Other build folders: package-windows.sh DIR ARCH [DIR ARCH].
# Build the programs first (scripts/test-windows.sh or cmake --build).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -eq 0 ]; then
  set -- "$root/build-win64" x64 "$root/build-win32" x86
fi
made=""
while [ $# -ge 2 ]; do
  build="$1" arch="$2"
  shift 2
  [ -e "$build/bin/veltrane.exe" ] || continue
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  stage=$(mktemp -d)
  # wixl reads source files by paths relative to where it runs.
  cp "$build/bin/veltrane.exe" "$build/bin/ravelin.exe" "$build/bin/veltrane-decoder.exe" "$stage/"
  cp "$root/frontend/win32/veltrane.ico" "$stage/"
  msi="$build/veltrane-$version-$arch.msi"
  (cd "$stage" && wixl --arch "$arch" -D Version="$version" -D Arch="$arch" -D BinDir=. \
    -D IconFile=veltrane.ico -o "$msi" "$root/packaging/windows/veltrane.wxs")
  rm -rf "$stage"
  echo "$msi"
  made=yes
done
[ -n "$made" ] || { echo "no Windows build with veltrane.exe found" >&2; exit 1; }
