#!/bin/sh
# Builds the engine's libraries (libogg, opus, opusfile, speexdsp) and GoogleTest as static
# libraries for Windows, from Debian's own source packages, into a cached prefix, and prints that
# prefix. Usage: build-windows-deps.sh [i686-w64-mingw32 | x86_64-w64-mingw32]
# The cache is $VELTRANE_WINDOWS_DEPS_CACHE (default: $XDG_CACHE_HOME/veltrane/windows-deps), one
# prefix per target and per set of source versions. Needs scripts/install-windows-deps.sh first.
set -e
host="${1:-i686-w64-mingw32}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${VELTRANE_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrane/windows-deps}"
sources="libogg opus opusfile speexdsp"

# The prefix is named after the target, the source versions and this script.
versions=$(apt-cache showsrc $sources | awk '/^Package:/ { p = $2 } /^Version:/ { print p "=" $2 }' |
  sort -u | tr '\n' ' ')
key=$( (echo "$host $versions"; cat "$0") | sha256sum | cut -c1-16)
prefix="$cache/$host-$key"
if [ -e "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Everything below goes to standard error; standard output carries the prefix only.
exec 3>&1 1>&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"

# On 32-bit x86, float arithmetic in SSE2 registers rounds every operation to single precision,
# as x86-64 does; the x87 unit's wider intermediates would change the decoded samples.
flags="-O2"
case "$host" in
  i686-*) flags="$flags -msse2 -mfpmath=sse" ;;
esac

cd "$work"
apt-get source -qq $sources
jobs=$(nproc)
configure_and_make() {
  ./configure --host="$host" --prefix="$prefix" --enable-static --disable-shared \
    CC="$host-gcc-posix" CFLAGS="$flags" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= "$@" >/dev/null
  make -j"$jobs" >/dev/null
  make install >/dev/null
}

(cd libogg-*/ && configure_and_make)
# As Debian builds it (custom modes on), so that both platforms decode with the same code.
# As Debian builds it (custom modes on), so that both platforms decode with the same code; with
# _FORTIFY_SOURCE off, whose checked copies mingw-w64 keeps in a library of its own.
(cd opus-*/ && configure_and_make --disable-doc --disable-extra-programs --enable-custom-modes \
  CPPFLAGS=-D_FORTIFY_SOURCE=0)
(cd opusfile-*/ && configure_and_make --disable-http --disable-doc --disable-examples)
(cd speexdsp-*/ && configure_and_make --disable-examples)

# GoogleTest from Debian's source as libgtest-dev ships it.
cmake -S /usr/src/googletest -B gtest-build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$host.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build gtest-build -j"$jobs" >/dev/null
cmake --install gtest-build >/dev/null

touch "$prefix/.complete"
echo "$prefix" >&3
