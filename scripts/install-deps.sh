#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -e
packages="build-essential cmake ninja-build pkg-config
  libopus-dev libopusfile-dev libogg-dev libspeexdsp-dev libopusenc-dev libasound2-dev
  libgtest-dev lldb ffmpeg clang-format
  dpkg-dev lintian desktop-file-utils man-db groff-base file
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libxcb1-dev libdbus-1-dev
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-daemon dbus-bin libglib2.0-bin
  util-linux mount acl attr strace libseccomp-dev parallel appstream at-spi2-core python3-pyatspi xdg-utils
  orca speech-dispatcher speech-dispatcher-espeak-ng
  qt6-l10n-tools dunst fonts-noto-cjk"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
