#!/bin/sh
# Builds the Debian package veltrane_<version>_<arch>.deb and checks it with lintian: any error
# fails, warnings are shown. Prints the package's path last.
#
#   scripts/package.sh                  build with Debian's compiler flags (dpkg-buildflags) in
#                                       build-package/, then package
#   scripts/package.sh --from-build DIR [OUT]
#                                       package an existing, built tree DIR into OUT (default:
#                                       DIR), without building
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "$1" = "--from-build" ]; then
  build="$2"
  out="${3:-$2}"
  [ -f "$build/CPackConfig.cmake" ] || { echo "not a configured build: $build" >&2; exit 2; }
else
  build="$root/build-package"
  out="$build"
  # Debian's hardening: stack protector, checked string functions, relro.
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
  export CFLAGS CXXFLAGS LDFLAGS
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANE_TESTS=OFF \
    -DVELTRANE_BENCH=OFF -DVELTRANE_WERROR="${VELTRANE_WERROR:-OFF}" >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

mkdir -p "$out"
rm -f "$out"/veltrane_*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
deb="$(ls "$out"/veltrane_*.deb)"

# Errors fail; warnings and notes are shown. lintian warns when run as root; its verdict is
# the same.
set +e
report="$(lintian --fail-on error --display-info "$deb" 2>&1)"
status=$?
set -e
printf '%s\n' "$report" | grep -v "running with root privileges" || true
[ "$status" -eq 0 ] || { echo "lintian found errors in $deb" >&2; exit 1; }
echo "$deb"
