#!/bin/sh
# Removes what `make install` put below DESTDIR/PREFIX, and only that: the same install is
# staged in a scratch directory first, and each file found there is removed from the real
# place. Then the directories Quilbex has to itself (share/doc/quilbex) go when empty, and
# so do those the install made (it notes them in the build, install-made-directories);
# below a DESTDIR, which is a staging tree, every directory the install left empty goes.
# usage: uninstall.sh BUILD PREFIX [DESTDIR]
set -eu
build=$1
prefix=$2
destdir=${3:-}
if [ ! -f "$build/cmake_install.cmake" ]; then
  echo "uninstall: $build holds no configured build; run make first, with the same PREFIX" >&2
  exit 1
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
QUILBEX_STAGING=1 DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$stage" && find . ! -type d) | while IFS= read -r file; do
  target="$destdir/${file#./}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f "$target"
    echo "removed $target"
  fi
done
# Deepest first, so a parent is empty once its children are gone.
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r directory; do
  target="$destdir/${directory#./}"
  case "$target" in
    */doc/quilbex|*/doc/quilbex/*) rmdir "$target" 2>/dev/null || true ;;
    *) [ -n "$destdir" ] && rmdir "$target" 2>/dev/null || true ;;
  esac
done
# The directories an install with this PREFIX and DESTDIR made, deepest first, while empty.
# The list is only ever added to: a directory made again is noted again.
made="$build/install-made-directories"
if [ -f "$made" ]; then
  { sort -r -u "$made" 2>/dev/null || true; } | while IFS= read -r directory; do
    case "$directory" in
      "$destdir$prefix" | "$destdir$prefix"/*)
        if rmdir "$directory" 2>/dev/null; then echo "removed $directory/"; fi ;;
    esac
  done
fi
