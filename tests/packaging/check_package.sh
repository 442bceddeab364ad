#!/bin/sh
# The Debian package made from a built tree: lintian finds no error (scripts/package.sh), its
# dependencies come from the programs, its files belong to root with the usual modes, the
# programs are stripped but keep their build ids, and installing it runs no script of ours.
#
#   check_package.sh BUILD_DIR SOURCE_DIR WITH_WINDOW_PROGRAM(0|1)
set -e
build="$1"
source="$2"
with_window="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/scripts/package.sh" --from-build "$build" "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "scripts/package.sh failed"; }
cat "$work/package.log"
deb="$(tail -n 1 "$work/package.log")"
[ -f "$deb" ] || fail "no package: $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veltrane ] || fail "package name $(field Package)"
[ "$(field Section)" = sound ] || fail "section $(field Section)"
for library in libopus0 libopusfile0 libspeexdsp1 libasound2 libseccomp2 libc6; do
  field Depends | grep -q "$library (" || fail "Depends lacks $library: $(field Depends)"
done

dpkg-deb -c "$deb" >"$work/contents"
for path in ./usr/bin/ravelin ./usr/share/man/man1/ravelin.1.gz ./usr/bin/veltrane-decoder \
  ./usr/share/man/man1/veltrane-decoder.1.gz \
  ./usr/share/applications/veltrane.desktop ./usr/share/doc/veltrane/copyright \
  ./usr/share/icons/hicolor/scalable/apps/veltrane.svg \
  ./usr/share/metainfo/org.veltrane.veltrane.metainfo.xml; do
  grep -q " $path\$" "$work/contents" || fail "$path missing from the package"
done
if [ "$with_window" = 1 ]; then
  for path in ./usr/bin/veltrane ./usr/share/man/man1/veltrane.1.gz \
    ./usr/share/dbus-1/services/Veltrane.Application.service \
    ./usr/share/dbus-1/interfaces/Veltrane.IVeltrane.xml; do
    grep -q " $path\$" "$work/contents" || fail "$path missing from the package"
  done
  dpkg-deb --fsys-tarfile "$deb" |
    tar -xOf - ./usr/share/dbus-1/services/Veltrane.Application.service |
    grep -qx 'Exec=/usr/bin/veltrane -Embedding' || fail "the bus service file does not start /usr/bin/veltrane"
fi
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" ||
  fail "files not owned by root"
awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ { print; bad = 1 } END { exit bad }' \
  "$work/contents" || fail "unusual modes"

dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm config triggers; do
  [ ! -e "$work/control/$script" ] || fail "the package runs a $script script"
done

dpkg-deb -x "$deb" "$work/root"
for program in "$work"/root/usr/bin/*; do
  description="$(file -b "$program")"
  case "$description" in
    *", stripped"*) ;;
    *) fail "$program is not stripped: $description" ;;
  esac
  case "$description" in
    *BuildID*) ;;
    *) fail "$program lost its build id: $description" ;;
  esac
done
echo "package checked: $(wc -l <"$work/contents") entries"
