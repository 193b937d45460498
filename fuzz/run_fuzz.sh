#!/bin/sh
# Runs every fuzz target of the build directory $1 for a short while.
set -e
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  echo "== $target ($seconds s)"
  "$target" -max_total_time="$seconds" -max_len=8192 >/dev/null 2>"$target.log" || {
    tail -n 30 "$target.log"
    exit 1
  }
  tail -n 1 "$target.log"
done
