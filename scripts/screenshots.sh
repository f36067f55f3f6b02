#!/usr/bin/env bash
# Renders the main window with sample data in all four languages, light and dark, on a desktop
# of its own (Xvfb, openbox), into screenshots/*.png, for looking at layouts. Not a test.
# TESSARY_ICON_THEME=Adwaita (or breeze) draws the symbols as that desktop would.
#   screenshots.sh [SCENE...]   scenes: tessary-screenshots --list (default: all)
# Each scene is rendered at 1080 x 760 (SCENE-LANGUAGE-APPEARANCE.png) and at the window's
# minimum size (...-minimum.png).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
if [[ "${TESSARY_SCREENSHOTS_INNER:-}" != 1 ]]; then
  "$root/scripts/setup.sh" tests tessary-diskimage
  # The screenshot tool is built only when asked for; the choice stays in the build's cache.
  cmake -S "$root" -B "$build" -DTESSARY_BUILD_SCREENSHOTS=ON >/dev/null
  cmake --build "$build" --target tessary-screenshots
  export TESSARY_SCREENSHOTS_INNER=1
  exec "$root/tests/support/with-desktop.sh" --no-tray "$0" "$@"
fi

scenes=("$@")
((${#scenes[@]})) || mapfile -t scenes < <("$build/bin/tessary-screenshots" --list)
out="$root/screenshots"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The system's icon themes, but only the sample applications: the chooser lists no program of
# this machine.
mkdir -p "$home/system"
ln -s /usr/share/icons "$home/system/icons"
for scene in "${scenes[@]}"; do
  for language in ja zh-Hant zh-Hans ko; do
    for appearance in light dark; do
      for size in default minimum; do
        file="$out/$scene-$language-$appearance.png"
        size_argument=()
        if [[ $size == minimum ]]; then
          file="$out/$scene-$language-$appearance-minimum.png"
          size_argument=(minimum)
        fi
        HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_DATA_DIRS="$home/system" \
          QT_QPA_PLATFORM=xcb \
          "$build/bin/tessary-screenshots" "$language" "$appearance" "$scene" "$file" "${size_argument[@]}"
        echo "$file"
      done
    done
  done
done
