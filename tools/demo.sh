#!/usr/bin/env bash
# The main job of every deliverable, run end to end on a fresh machine root; docs/demo.md says what
# each step shows.
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
export PLAT_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tarn-demo.XXXXXX")
trap 'rm -rf "$PLAT_ROOT"' EXIT
echo "machine root: $PLAT_ROOT"
for step in "$here"/tools/demo.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $(basename "$step" .sh)"
  bash "$step" "$build"
done
