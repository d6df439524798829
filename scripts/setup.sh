#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the project.
# This is the one list of system packages the project needs.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake make pkg-config ninja-build
  # formatting check and fuzz targets (clang with libFuzzer)
  clang clang-format libclang-rt-14-dev
  # tests and benchmarks (Chipmunk2D and Dear ImGui are benchmark peers only)
  libgtest-dev libgmock-dev libbenchmark-dev libchipmunk-dev libimgui-dev
  # OpenGL, GLU, EGL and OSMesa (Mesa software rendering), X11, XTest and xkbcommon (characters of key symbols)
  libgl-dev libglx-dev libegl-dev libglu1-mesa-dev libosmesa6-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libgl1 libglu1-mesa libegl1
  libx11-dev libxtst-dev libxkbcommon-dev
  # headless display for window and input tests (setxkbmap switches their keyboard layouts)
  xvfb xauth xdotool x11-apps x11-xkb-utils imagemagick
  # instruction counts of the game's frame benchmark
  valgrind
  # fonts and images
  libfreetype-dev fonts-dejavu-core libdevil-dev libdevil1c2
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
