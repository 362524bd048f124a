#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kelvara needs.
# Idempotent: only missing packages are installed. Runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build make pkg-config
  # clang for libFuzzer and its sanitizer runtimes
  clang libclang-rt-14-dev
  # the layout and lint checks of the test command (tests/lint)
  clang-format clang-tidy
  # libraries
  libxml2-dev qt6-base-dev qt6-svg-dev libhwy-dev
  # lupdate and lrelease for the English texts, and their CMake functions
  qt6-l10n-tools qt6-tools-dev
  # Qt's own German texts in the German windows (a run-time dependency)
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # kelvara-cli-mpi (run --mpi) and its tests under mpirun
  libopenmpi-dev openmpi-bin
  # videos of the view and kelvara-cli render (H.264 and VP9 encoders), and
  # ffprobe, with which the tests read the videos as a player would
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg
  # fonts so that headless window tests draw text
  fonts-dejavu-core
  # the benchmark's results chart; Qt Charts' CMake files need Qt OpenGL's,
  # which its package does not pull in
  qt6-charts-dev libqt6opengl6-dev
  # the Python module: Debian's python3 with its headers, pybind11 and numpy;
  # its tests and examples with pytest and matplotlib
  python3-dev pybind11-dev python3-numpy python3-pytest python3-matplotlib
  # the Debian package and the checks of what it installs
  dpkg-dev lintian desktop-file-utils appstream shared-mime-info man-db groff-base
  # a virtual X server and its window tools, to read the installed programs'
  # window class as docks see it
  xvfb x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
