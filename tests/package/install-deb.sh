#!/usr/bin/env bash
# Builds the Debian package from a build tree with CPack, installs it with apt-get as a person
# would, checks the installed program, and removes the package again.
#   install-deb.sh BUILD_DIR
# Exits 77 (skipped) where it could not leave the machine as it found it: not root, Tessary
# already installed, or apt-get would install anything besides the package itself.
set -euo pipefail
build=$1

if [[ $EUID -ne 0 ]]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' tessary 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a Tessary package is installed on this machine and is left alone"
  exit 77
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    apt-get purge -y -q -o DPkg::Lock::Timeout=120 tessary >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
debs=("$work"/tessary_*.deb)
deb=${debs[0]}

# Whatever else apt-get installed would stay behind after the package is removed.
plan=$(apt-get install --simulate --no-install-recommends "$deb" | grep '^Inst ' || true)
if [[ "$plan" != "Inst tessary "* || $(wc -l <<<"$plan") -ne 1 ]]; then
  echo "skipped: the package's dependencies are not all installed here:"
  echo "$plan"
  exit 77
fi

apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >/dev/null
installed=1

version=$(env -u DISPLAY -u WAYLAND_DISPLAY tessary --version)
echo "$version"
grep -qx "tessary-diskimage: /usr/libexec/tessary/tessary-diskimage" <<<"$version"
desktop-file-validate /usr/share/applications/org.tessary.Tessary.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.tessary.Tessary.metainfo.xml
test -f /usr/share/icons/hicolor/scalable/apps/org.tessary.Tessary.svg
man -w tessary tessary-diskimage
echo "installed, checked and removed $(basename "$deb")"
