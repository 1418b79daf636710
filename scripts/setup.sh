#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need, then fetches JUCE.
# Idempotent: when everything is present it installs nothing and downloads nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache xz-utils git apt debian-archive-keyring
  # JUCE on Linux: X11, fonts, and the image/zip libraries the Debian JUCE sources expect from the system
  libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev libxrender-dev
  libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
  # FLAC reading in the offline renderer; sox, a second reader of what it writes
  libflac-dev sox
  # fast_float, the reader of restored parameter values (header-only)
  libfast-float-dev
  # tests, benchmarks, fuzzing and sanitizers
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # the formatting check (clang-format 14, the version the style was written with)
  clang-format
  # the second configuration: clang 16 with libc++, the standard library of Apple's toolchain
  clang-16 libc++-16-dev libc++abi-16-dev
  # the arm64 build of the effects and kernels, and an emulator to run its tests on this machine
  g++-aarch64-linux-gnu qemu-user
  # headless GUI tests
  xvfb xauth
  # the real-window tests: their own VST3 host drives the pointer with XTest, counts X resources
  # with X-Resource, and runs once more under a plain window manager
  libxtst-dev libxres-dev twm
  # the LV2 bundle's tests: lilv (the test host and lv2info), the LV2 schemas and sord_validate for
  # its description, jalv on a dummy JACK server, suil for its window in a host of our own, and
  # xwininfo to find its window in jalv.gtk3's (whose pixels python3-pil, below, reads)
  liblilv-dev lilv-utils lv2-dev sordi jalv jackd2 libsuil-dev x11-utils
  # the background picture generator
  python3-pil fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Off Debian (or without its archive) CMake fetches JUCE itself; say so, and go on.
"$here/fetch-juce.sh" >/dev/null ||
  echo "setup: JUCE could not be taken from Debian's source package; CMake will fetch it" >&2
