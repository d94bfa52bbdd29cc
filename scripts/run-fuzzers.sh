#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, each from its seeds and its own growing
# corpus, and says which ones crashed.
#   scripts/run-fuzzers.sh <build folder> [seconds per fuzzer] [name pattern]
# Crash inputs land in <build>/fuzz-artifacts/<name>/, logs in <build>/fuzz-logs/<name>.log.
set -euo pipefail
build=${1:?usage: run-fuzzers.sh <build folder> [seconds] [pattern]}
seconds=${2:-60}
pattern=${3:-}
list="$build/fuzzers.txt"
[ -s "$list" ] || { echo "run-fuzzers: no fuzzers listed in $list (configure with -DTARN_FUZZ=ON)"; exit 1; }

failed=()
ran=0
while read -r name binary seeds; do
  [ -n "$name" ] || continue
  if [ -n "$pattern" ] && [[ "$name" != *$pattern* ]]; then continue; fi
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "run-fuzzers: $name for ${seconds}s (log $log)"
  # stderr of the program itself (library warnings) is closed; libFuzzer's report still comes.
  if "$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=3072 -close_fd_mask=2 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" ${seeds:+"$seeds"} >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$log" | sed "s/^/  $name: /" || true
  else
    echo "run-fuzzers: $name FAILED, see $log and $artifacts"
    tail -n 30 "$log"
    failed+=("$name")
  fi
  ran=$((ran + 1))
done <"$list"

echo "run-fuzzers: $ran fuzzers run, ${#failed[@]} failed ${failed[*]}"
[ ${#failed[@]} -eq 0 ]
