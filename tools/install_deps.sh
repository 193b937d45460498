#!/bin/sh
# Installs the Debian packages the build and the tests need, only those that are missing.
# Runs as root, or through sudo; otherwise says what to install.
# `install_deps.sh windows` adds what the Windows builds and their tests under Wine need:
# the MinGW-w64 cross compilers for 64-bit and 32-bit Windows (posix threads), GoogleTest's
# sources, and Wine for both (wine32 comes from Debian's i386 architecture, added here).
set -eu
packages="cmake ninja-build g++ make ccache libgtest-dev libgmock-dev tmux libc-bin clang libclang-rt-dev util-linux dpkg-dev groff-base man-db strace lintian systemd nlohmann-json3-dev libtomlplusplus-dev faketime"
if [ "${1:-}" = windows ]; then
  packages="$packages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest wine64 wine32:i386"
fi
missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
# The browser test's chromium (and a font with the box-drawing glyphs) is wanted, not
# needed: where it cannot be installed, only that test is skipped.
optional=""
if [ "${1:-}" != windows ]; then
  for package in chromium fonts-dejavu-core; do
    dpkg -s "$package" >/dev/null 2>&1 || optional="$optional $package"
  done
fi
[ -z "$missing" ] && [ -z "$optional" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  [ -z "$missing" ] && exit 0
  echo "Quilbex needs these Debian packages:$missing" >&2
  echo "install them as root: apt-get update && apt-get install -y$missing" >&2
  exit 1
fi
echo "installing:$missing$optional"
export DEBIAN_FRONTEND=noninteractive
case $missing in
  *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || $run dpkg --add-architecture i386 ;;
esac
# Another installation may hold the package lock for a while.
lock="-o DPkg::Lock::Timeout=600"
# A failed update stops the install only when a needed package is missing.
# shellcheck disable=SC2086
$run apt-get $lock update || [ -z "$missing" ]
if [ -n "$missing" ]; then
  # shellcheck disable=SC2086
  $run apt-get $lock install -y --no-install-recommends $missing
fi
if [ -n "$optional" ]; then
  # shellcheck disable=SC2086
  $run apt-get $lock install -y --no-install-recommends $optional ||
    echo "could not install$optional: the browser test will be skipped" >&2
fi
