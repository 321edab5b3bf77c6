#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# Sourced or run by scripts/run and scripts/test. Needs root or sudo on a fresh Debian 12.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-wayland
  libmpv-dev libavformat-dev libavutil-dev mpv ffmpeg libxcb-shm0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcdio-dev libiso9660-dev libvcdinfo-dev vcdimager
  mjpegtools dvdauthor
  libchm-dev fp-utils-3.2.2
  xvfb xauth openbox x11-utils imagemagick xdotool
  fonts-dejavu-core
  python3 gdb
  desktop-file-utils appstream dbus-daemon playerctl
  dpkg-dev lintian groff-base fakeroot
  weston
  xserver-xephyr x11-xserver-utils
  wayland-protocols libwayland-bin libwayland-dev qt6-base-private-dev sway wtype
  clang-14 libclang-rt-14-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=()
  [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
