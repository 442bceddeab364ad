#!/bin/sh
# Installs what the Windows cross builds and their tests under Wine need, when any is missing:
# mingw-w64 for x86_64 and i686 (both targets are always built), 64-bit Wine, and a deb-src entry
# for the Debian archive this machine already uses, so that scripts/build-windows-deps.sh can
# fetch the target libraries' sources with apt-get source. 32-bit Wine (and the i386
# architecture it needs) only where this machine runs 32-bit programs (scripts/probe-i386.sh):
# elsewhere it could not start.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"
}
packages="g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 g++-mingw-w64-i686
  binutils-mingw-w64-i686 wine wine64 dpkg-dev mingw-w64-tools wixl
  xvfb xauth xdotool imagemagick locales"
update=""

if "$root/scripts/probe-i386.sh" >/dev/null; then
  packages="$packages wine32"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    update=yes
  fi
fi

# Source entries: the same archives as the binary ones signed with Debian's own keys.
src_list=/etc/apt/sources.list.d/veltrane-deb-src.sources
if [ ! -e "$src_list" ]; then
  tmp=$(mktemp)
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] || continue
    # Paragraph mode: keep the stanzas for Debian's archive keyring, as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[^\n]*deb/ && /debian-archive-keyring/ {
           gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$list" >>"$tmp"
  done
  if [ -e /etc/apt/sources.list ]; then
    grep -E '^deb[[:space:]]' /etc/apt/sources.list |
      sed 's/^deb[[:space:]]/deb-src /' >"${tmp}.list" || true
    if [ -s "${tmp}.list" ]; then
      $sudo cp "${tmp}.list" /etc/apt/sources.list.d/veltrane-deb-src.list
    fi
    rm -f "${tmp}.list"
  fi
  if [ -s "$tmp" ]; then
    $sudo cp "$tmp" "$src_list"
    $sudo chmod 644 "$src_list"
  fi
  rm -f "$tmp"
  update=yes
fi

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
# The German window test runs Wine with LANG=de_DE.UTF-8: Wine takes its language from the C
# library's locale, which must exist.
need_locale=""
locale -a 2>/dev/null | grep -qx 'de_DE.utf8' || need_locale=yes
if [ -n "$missing" ] || [ -n "$update" ]; then
  apt_get update -qq
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    apt_get install -y -qq --no-install-recommends $missing
  fi
fi
[ -z "$need_locale" ] || $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
