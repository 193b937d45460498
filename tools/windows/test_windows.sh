#!/bin/sh
# The Windows builds under Wine: each one's whole suite, then generation runs of its program
# (quilbex.exe, or quilbex32.exe of the 32-bit build) whose bulletins must be byte-identical
# to the Linux build's, on the demo board, on random boards with code page 437 names and on
# the real Renegade 1.25 board (when its sample files are there), plus the exit codes, the
# files a run leaves behind and the DLLs it needs.
# Usage: sh tools/windows/test_windows.sh LINUX_BUILD WINDOWS_BUILD [WINDOWS_BUILD ...]
set -eu

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
linux_build=$(absolute "${1:-build}")
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- build-windows
windows_builds=
for build in "$@"; do windows_builds="$windows_builds $(absolute "$build")"; done

wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || [ ! -x /usr/lib/wine/wine64 ] || wine64=/usr/lib/wine/wine64
wine32=$(command -v wine || true)
[ -n "$wine32" ] || [ ! -x /usr/lib/wine/wine ] || wine32=/usr/lib/wine/wine
if [ -z "$wine64" ]; then
  echo "test_windows: Wine is missing (Debian package wine64)" >&2
  exit 1
fi
# The program of a Windows build, and the Wine that runs it.
program_of() { if [ -f "$1/quilbex32.exe" ]; then echo "$1/quilbex32.exe"; else echo "$1/quilbex.exe"; fi; }
needs_wine32=no
for windows_build in $windows_builds; do
  for program in "$(program_of "$windows_build")" "$windows_build/quilbex_tests.exe"; do
    if [ ! -f "$program" ]; then
      echo "test_windows: $program is missing; build first (make all windows)" >&2
      exit 1
    fi
  done
  [ -f "$windows_build/quilbex32.exe" ] && needs_wine32=yes
done
for program in "$linux_build/quilbex" "$linux_build/make_board"; do
  if [ ! -f "$program" ]; then
    echo "test_windows: $program is missing; build first (make all windows)" >&2
    exit 1
  fi
done
if [ $needs_wine32 = yes ] && [ -z "$wine32" ]; then
  echo "test_windows: 32-bit Wine is missing (Debian package wine32:i386)" >&2
  exit 1
fi

# A Wine prefix of its own, made once and kept: nothing shared with a user's ~/.wine. One
# made before 32-bit Wine was installed cannot run a 32-bit program: it is made again.
first_build=${windows_builds# }
first_build=${first_build%% *}
export WINEPREFIX="$first_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine64")/wineserver
command -v wineserver >/dev/null 2>&1 && wineserver=wineserver
if [ $needs_wine32 = yes ] && [ -f "$WINEPREFIX/system.reg" ] &&
   [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Making the Wine prefix $WINEPREFIX (once)"
  "$wine64" wineboot --init >/dev/null 2>&1 || true
  # Until the new prefix's own start-up has ended, a console program in a terminal gets
  # no keys.
  "$wineserver" -w 2>/dev/null || true
fi
# One Wine server for every run below, ended at the end.
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
scratch=$(mktemp -d)

# The Windows name of a POSIX path: Wine's drive Z: is the POSIX root.
windows_name() { printf 'Z:%s' "$1" | tr / '\\'; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
samples=$source_dir/../shared/samples
[ -n "${QUILBEX_SAMPLES:-}" ] && samples=$QUILBEX_SAMPLES

# Runs the program of one build in DIR, without a terminal, with drive C: mapped to
# DRIVE ("" for the real drive). Prints the exit code.
run_linux() {
  (cd "$1" && QUILBEX_DRIVE_C=$2 "$linux_build/quilbex" </dev/null >/dev/null 2>"$1.err" &&
    echo 0 || echo $?)
}
run_windows() {
  if [ -n "$2" ]; then drive=$(windows_name "$2"); else drive=; fi
  (cd "$1" && QUILBEX_DRIVE_C=$drive "$wine" "$program" \
    </dev/null >/dev/null 2>"$1.err" && echo 0 || echo $?)
}

# Every file under two directories, byte for byte; the Linux runs' lock files
# (.quilbex.lock, empty) have no Windows counterpart.
same_tree() {
  (cd "$1" && find . -type f ! -name .quilbex.lock | sort) >"$work/left"
  (cd "$2" && find . -type f ! -name .quilbex.lock | sort) >"$work/right"
  cmp -s "$work/left" "$work/right" || { echo "files differ: $(diff "$work/left" "$work/right" | tr '\n' ' ')"; return 1; }
  while read -r file; do
    cmp -s "$1/$file" "$2/$file" || { echo "$file differs"; return 1; }
  done <"$work/left"
}

# Each Windows build in turn.
for windows_build in $windows_builds; do
  program=$(program_of "$windows_build")
  name=$(basename "$program")
  if [ "$name" = quilbex32.exe ]; then wine=$wine32; objdump=i686-w64-mingw32-objdump
  else wine=$wine64; objdump=x86_64-w64-mingw32-objdump; fi
  work=$scratch/${name%.exe}
  mkdir "$work"
  echo "==== $program"

  echo "== $name is one file: it needs only Windows' own DLLs"
  imports=$($objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for dll in $imports; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | advapi32.dll | msvcrt.dll) ;;
      *) fail "$name needs $dll beside it" ;;
    esac
  done
  [ -n "$imports" ] || fail "no imports read from $name"
  # Stripped, with its version and its manifest: what Explorer and Windows read from it.
  $objdump -h "$program" | grep -q '\.debug' && fail "$name holds debug information"
  grep -q longPathAware "$program" || fail "$name has no manifest with longPathAware"
  version=$(sed -n 's/^project(quilbex VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
  strings -el "$program" >"$work/strings"
  grep -qx ProductVersion "$work/strings" || fail "$name has no version resource"
  grep -qx "$version" "$work/strings" || fail "$name does not carry the version $version"

  echo "== The suite of the build"
  QUILBEX_SAMPLES=$(windows_name "$(cd "$samples" 2>/dev/null && pwd || echo /nonexistent)") \
    "$wine" "$windows_build/quilbex_tests.exe" --gtest_brief=1 </dev/null || fail "the suite"

  echo "== Demo board: QUILBEX_DRIVE_C honoured"
  "$linux_build/make_board" "$work/demo" 300 --config >/dev/null
  cp -R "$work/demo" "$work/demo-linux"
  cp -R "$work/demo" "$work/demo-windows"
  [ "$(run_linux "$work/demo-linux" "$work/demo-linux")" = 0 ] || fail "Linux demo run: $(cat "$work/demo-linux.err")"
  status=$(run_windows "$work/demo-windows" "$work/demo-windows")
  [ "$status" = 0 ] || fail "Windows demo run: exit $status: $(cat "$work/demo-windows.err")"
  same_tree "$work/demo-linux" "$work/demo-windows" || fail "demo board: Windows and Linux differ"
  ls "$work/demo-windows/BULLETIN" | grep -q 'TOPALL.ANS' || fail "demo board: no TOPALL.ANS"

  echo "== Real Renegade 1.25 board on the real drive C:"
  if [ -f "$samples/renegade-1.25/USERS.DAT" ]; then
    # The board names C:\RENEGADE\DATA\ and C:\RENEGADE\MISC\; the configuration names
    # C:\RENEGADE.DAT, here the board's own.
    for side in linux windows; do
      if [ $side = linux ]; then drive=$work/c-linux; else drive=$WINEPREFIX/drive_c; fi
      rm -rf "$drive/RENEGADE" "$drive/RENEGADE.DAT"
      mkdir -p "$drive/RENEGADE/DATA" "$drive/RENEGADE/MISC" "$work/real-$side"
      cp "$samples/renegade-1.25/RENEGADE.DAT" "$drive/RENEGADE.DAT"
      cp "$samples/renegade-1.25/USERS.DAT" "$drive/RENEGADE/DATA/USERS.DAT"
      cp "$work/demo/QUILBEX.CFG" "$work/real-$side/"
    done
    [ "$(run_linux "$work/real-linux" "$work/c-linux")" = 0 ] || fail "Linux 1.25 run: $(cat "$work/real-linux.err")"
    [ "$(run_windows "$work/real-windows" "")" = 0 ] || fail "Windows 1.25 run: $(cat "$work/real-windows.err")"
    same_tree "$work/c-linux/RENEGADE/MISC" "$WINEPREFIX/drive_c/RENEGADE/MISC" ||
      fail "1.25 board: Windows and Linux differ"
    [ -s "$WINEPREFIX/drive_c/RENEGADE/MISC/TOPALL.ANS" ] || fail "1.25 board: no TOPALL.ANS"
    rm -rf "$WINEPREFIX/drive_c/RENEGADE" "$WINEPREFIX/drive_c/RENEGADE.DAT"
  else
    echo "(skipped: no samples in $samples)"
  fi

  echo "== Boards with code page 437 names: the real drive C: on Windows, QUILBEX_DRIVE_C on Linux"
  # Directory, host file and bulletin names with bytes of 128 and above, the directories made
  # in UTF-8 as today's emulators make them; the same seed gives the same board on both sides.
  drive_c=$WINEPREFIX/drive_c
  for seed in 1 2 3 4 5 6 7 8; do
    linux=$work/cp437-$seed-linux
    windows=$work/cp437-$seed-windows
    "$linux_build/make_board" "$linux" 60 --cp437 $seed >/dev/null
    "$linux_build/make_board" "$windows" 60 --cp437 $seed >/dev/null
    top=$(cd "$windows" && ls | grep -vx QUILBEX.CFG)
    rm -rf "${drive_c:?}/$top"
    mv "$windows/$top" "$drive_c/"
    [ "$(run_linux "$linux" "$linux")" = 0 ] || fail "Linux run on board $seed: $(cat "$linux.err")"
    # The exit code too: one that the program gives says why on standard error.
    status=$(run_windows "$windows" "")
    [ "$status" = 0 ] || fail "Windows run on board $seed: exit $status: $(cat "$windows.err")"
    same_tree "$linux/$top" "$drive_c/$top" || fail "code page 437 board $seed: Windows and Linux differ"
    [ "$(cd "$linux/$top" && find . -name '*.ANS' | wc -l)" -eq 5 ] || fail "board $seed: not five bulletins"
    rm -rf "${drive_c:?}/$top"
  done

  echo "== A linked bulletin, exit codes"
  board=$work/demo-windows
  mkdir -p "$work/shared"
  mv "$board/BULLETIN/TOPCALLS.ANS" "$work/shared/CALLS.ANS"
  ln -s "$work/shared/CALLS.ANS" "$board/BULLETIN/TOPCALLS.ANS"
  echo stale >"$work/shared/CALLS.ANS"
  # (Wine's ReplaceFileW keeps no POSIX mode: on Windows the old file's access rights stay.)
  echo stale >"$board/BULLETIN/TOPPOSTS.ANS"
  [ "$(run_windows "$board" "$board")" = 0 ] || fail "second Windows run: $(cat "$board.err")"
  [ -L "$board/BULLETIN/TOPCALLS.ANS" ] || fail "the linked bulletin is no longer a link"
  cmp -s "$work/shared/CALLS.ANS" "$work/demo-linux/BULLETIN/TOPCALLS.ANS" ||
    fail "the file the link leads to did not get the bulletin"
  cmp -s "$board/BULLETIN/TOPPOSTS.ANS" "$work/demo-linux/BULLETIN/TOPPOSTS.ANS" ||
    fail "the bulletin was not rewritten"
  leftovers=$(cd "$board" && find . -name '.quilbex*' -o -name '*.$$$')
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
  status=$(cd "$board" && "$wine" "$program" /? </dev/null >/dev/null 2>&1 && echo 0 || echo $?)
  [ "$status" = 0 ] || fail "/? ended with $status"
  status=$(cd "$board" && "$wine" "$program" /X </dev/null >/dev/null 2>&1 && echo 0 || echo $?)
  [ "$status" = 1 ] || fail "/X ended with $status"
  rm "$board/RENEGADE.DAT"
  status=$(run_windows "$board" "$board")
  [ "$status" = 2 ] || fail "a missing RENEGADE.DAT ended with $status"
  grep -q 'RENEGADE.DAT' "$board.err" || fail "the message does not name RENEGADE.DAT: $(cat "$board.err")"

  echo "== $name /C and the scheduled line under Wine in an 80x25 tmux pane"
  QUILBEX_WINDOWS_BINARY="$program" QUILBEX_WINE="$wine" \
    "$linux_build/quilbex_tests" --gtest_filter='WindowsConsoleEndToEnd.*' --gtest_brief=1 ||
    fail "$name in a terminal"

done

if [ "$failures" -ne 0 ]; then
  echo "test_windows: $failures failure(s)" >&2
  exit 1
fi
echo "test_windows: the Windows builds pass under Wine; their bulletins equal the Linux build's"
