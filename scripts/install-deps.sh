#!/usr/bin/env bash
# Installs every Debian package Vellomar needs to build, test and run.
# Idempotent and non-interactive; runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-dev
  # window, OpenGL, fonts, panel, dialog
  libglfw3-dev libx11-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fontconfig libimgui-dev libgtk-3-dev fonts-cantarell
  # sound and analysis
  librtaudio-dev libasound2-dev libpulse-dev libfftw3-dev libkissfft-dev
  # settings file
  libxml2-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # headless test machinery: X server, input driver, sound server, independent readers
  xvfb mesa-utils x11-apps x11-utils xdotool imagemagick pulseaudio pulseaudio-utils sox libxml2-utils assimp-utils python3
  # a listening socket's queue length, for the sound server tests
  iproute2
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
