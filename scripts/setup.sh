#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tessary and builds it into build/. Installs only the Debian
# packages that are missing (through sudo when not root).
#   setup.sh app      what running Tessary needs; builds the program
#   setup.sh tests    also what the tests need; builds everything
#   setup.sh bench    also what the benchmarks compare against; builds everything
#   setup.sh PURPOSE TARGET...   as above, but builds only the named targets
set -euo pipefail

purpose=${1:-app}
shift || true
targets=("$@")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qcoro-qt6-dev libplist-dev libicu-dev libssl-dev nlohmann-json3-dev
  libxcb1-dev libxcb-screensaver0-dev libxcb-ewmh-dev libxcb-icccm4-dev libglib2.0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols
  libgtest-dev libgmock-dev libbenchmark-dev ccache
)
# qt6-xdgdesktopportal-platformtheme: the desktop's own file chooser, through its portal, where
# the desktop runs one; Qt's panel, in the chosen language, otherwise.
runtime_packages=(
  gocryptfs fuse3 qt6-qpa-plugins libqt6svg6 qt6-translations-l10n fonts-noto-cjk
  adwaita-icon-theme hicolor-icon-theme dbus qt6-xdgdesktopportal-platformtheme
)
# libglib2.0-bin: the restriction tests launch entries with gio, as a person would.
# breeze-icon-theme: screenshots with another desktop's symbols (TESSARY_ICON_THEME=breeze).
# desktop-file-utils, appstream: the installed desktop entry and metainfo are validated.
test_packages=(xvfb xauth openbox trayer xdotool wmctrl x11-utils xterm dbus-x11 openssl python3 python3-dbus python3-gi
  libglib2.0-bin breeze-icon-theme desktop-file-utils appstream)
# The gates of scripts/test.sh: formatting, lint, and a second compiler with the sanitizers, their
# symbolizer (llvm) and the fuzzer.
test_packages+=(clang-16 clang-tidy-16 clang-format-16 libclang-rt-16-dev llvm)
# The tick benchmark runs in a PID namespace of its own (unshare) and restricts less, xterm and
# python3 through real desktop entries.
bench_packages=(util-linux less)

packages=("${build_packages[@]}" "${runtime_packages[@]}")
case "$purpose" in
  tests) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

sudo_cmd=()
if [[ $EUID -ne 0 ]]; then sudo_cmd=(sudo); fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian desktops give everyone FUSE; some minimal systems leave /dev/fuse to root alone.
if [[ -c /dev/fuse && "$(stat -c %a /dev/fuse)" == 600 ]]; then
  "${sudo_cmd[@]}" chmod 0666 /dev/fuse || echo "note: /dev/fuse is root-only; vaults will not open for other users" >&2
fi

source "$root/scripts/ccache-env.sh"
bench=OFF
if [[ "$purpose" == bench ]]; then bench=ON; fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_WERROR=ON \
  -DTESSARY_BUILD_BENCH="$bench" "${ccache_cmake_args[@]}" >/dev/null
if ((${#targets[@]})); then
  cmake --build "$build" --target "${targets[@]}"
elif [[ "$purpose" == app ]]; then
  cmake --build "$build" --target tessary tessary-diskimage
else
  cmake --build "$build"
fi
