#!/bin/sh
# Runs every fuzz target of the build directory $1 side by side for FUZZ_SECONDS on its
# starting inputs, growing its corpus in $1/corpus/<target>; fails when any target finds an
# input that breaks what it checks (the input is kept as $1/<target>-crash-*).
set -e
# Absolute, because some targets work in a directory of their own.
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-20}
sh "$(dirname "$0")/make_corpus.sh" "$build/starters"

for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$build/corpus/$name" "$build/starters/$name"
  "$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build/$name-" "$build/corpus/$name" "$build/starters/$name" \
    >/dev/null 2>"$build/$name.log" &
  echo $! >"$build/$name.pid"
done

failed=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  if wait "$(cat "$build/$name.pid")"; then
    echo "== $name ($seconds s): $(grep -E '^#[0-9]+' "$build/$name.log" | tail -n 1)"
  else
    echo "== $name: FINDING"
    tail -n 30 "$build/$name.log"
    failed=1
  fi
  rm -f "$build/$name.pid"
done
exit $failed
