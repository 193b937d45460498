#!/bin/sh
# Installs the Debian packages the build and the tests need, only those that are missing.
# Runs as root, or through sudo; otherwise says what to install.
# `install_deps.sh windows` adds what the Windows build and its tests under Wine need: the
# MinGW-w64 cross compiler (posix threads), GoogleTest's sources and Wine.
set -eu
packages="cmake ninja-build g++ make libgtest-dev libgmock-dev tmux libc-bin clang libclang-rt-dev util-linux dpkg-dev groff-base man-db strace libtomlplusplus-dev faketime"
if [ "${1:-}" = windows ]; then
  packages="$packages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64"
fi
missing=""
for package in $packages; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  echo "Quilbex needs these Debian packages:$missing" >&2
  echo "install them as root: apt-get update && apt-get install -y$missing" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$run apt-get -o DPkg::Lock::Timeout=600 update
# shellcheck disable=SC2086
$run apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
