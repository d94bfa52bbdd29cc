#!/usr/bin/env bash
# Runs every benchmark program of a release build; each prints its own figures and references, and
# the runner its elapsed and processor time (user and system, its children's included). A benchmark
# that fails does not stop the others: the failures are named at the end, and the run fails.
# Arguments after the folder go to every benchmark (`--sizes=1`: each at its smallest size only).
set -uo pipefail
dir=${1:-build/release}
shift || true
found=0
failed=()
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  TIMEFORMAT="== $(basename "$b"): %1R s elapsed, %1U s user, %1S s system"
  if ! time "$b" "$@"; then
    failed+=("$(basename "$b")")
    echo "== $(basename "$b") FAILED"
  fi
done
[ "$found" = 1 ] || echo "no benchmarks built in $dir/bench"
echo "== all benchmarks: ${SECONDS} s elapsed"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
