#!/bin/sh
# Builds a demo Renegade board in demo/run/, makes all five bulletins from it with a real
# generation run, and shows one of them. Usage: sh demo/run_demo.sh BUILD_DIR
set -eu

build_dir=${1:-build}
case $build_dir in
  /*) ;;
  *) build_dir=$(pwd)/$build_dir ;;
esac
demo_dir=$(cd "$(dirname "$0")" && pwd)/run

for program in quilbex make_board; do
  if [ ! -x "$build_dir/$program" ]; then
    echo "run_demo: $build_dir/$program is missing; build first (make)" >&2
    exit 1
  fi
done

rm -rf "$demo_dir"
mkdir -p "$demo_dir"
echo "== Board"
"$build_dir/make_board" "$demo_dir" 300 --config

echo
echo "== Generation run"
# Drive C: of the board's DOS paths is the demo directory. Without a terminal quilbex
# draws nothing and does not pause.
status=0
(cd "$demo_dir" && QUILBEX_DRIVE_C=$demo_dir "$build_dir/quilbex" </dev/null >/dev/null) || status=$?
if [ "$status" -ne 0 ]; then
  echo "run_demo: quilbex ended with exit code $status" >&2
  exit 1
fi
echo "quilbex ended with exit code 0"

echo
echo "== Bulletins in $demo_dir/BULLETIN"
ls -l "$demo_dir/BULLETIN"
left=$(cd "$demo_dir" && ls ./*.\$\$\$ 2>/dev/null || true)
if [ -n "$left" ]; then
  echo "run_demo: list files were left behind: $left" >&2
  exit 1
fi

shown=$demo_dir/BULLETIN/TOPALL.ANS
if [ ! -f "$shown" ]; then
  echo "run_demo: $shown was not written" >&2
  exit 1
fi
echo
echo "== $shown (code page 437 shown as UTF-8)"
# The bulletin starts by clearing the screen; leave that out so the listing above stays.
esc=$(printf '\033')
if command -v iconv >/dev/null 2>&1 && iconv -f CP437 -t UTF-8 </dev/null >/dev/null 2>&1; then
  iconv -f CP437 -t UTF-8 "$shown" | sed "s/${esc}\\[2J//"
else
  sed "s/${esc}\\[2J//" "$shown"
fi
echo
