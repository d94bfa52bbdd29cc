#!/usr/bin/env bash
# Runs scripts/check-layering.sh on small trees of its own (a git repository in a temporary folder
# with a copy of the script), as CI runs it on ours: each case names the tree's files, the exit code
# it must give and a line its output must hold.
set -euo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/check-layering.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layering-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# check <case name> <expected exit code> <expected output line (grep -F)> <path>=<content> ...
check() {
  local name=$1 expected=$2 line=$3
  shift 3
  local tree="$work/$name"
  mkdir -p "$tree/scripts"
  cp "$script" "$tree/scripts/"
  local file
  for file in "$@"; do
    mkdir -p "$tree/$(dirname "${file%%=*}")"
    printf '%b\n' "${file#*=}" >"$tree/${file%%=*}"
  done
  git -C "$tree" init -q
  local out code=0
  out=$(bash "$tree/scripts/check-layering.sh" 2>&1) || code=$?
  if [ "$code" != "$expected" ] || ! grep -qF -- "$line" <<<"$out"; then
    echo "FAIL $name: exit $code (want $expected), output:"
    sed 's/^/  /' <<<"$out"
    echo "  (wanted a line with: $line)"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check includes-within-the-layering 0 "check-layering: 3 includes of production code follow" \
  'platform/plat/Paths.h=#pragma once' \
  'installer/tutils/Text.h=#include "plat/Paths.h"' \
  'installer/tutils/Text.cpp=#include "tutils/Text.h"\n#include <string>' \
  'installer/engine/Installer.cpp=#include "tutils/Text.h"'
check an-include-of-no-file-of-the-tree 1 \
  'installer/engine/Installer.cpp:2: "engine/Gone.h" is no file of the tree' \
  'installer/tutils/Text.h=#pragma once' \
  'installer/engine/Installer.cpp=#include "tutils/Text.h"\n#include "engine/Gone.h"'
check a-library-header-in-quotes 1 'platform/plat/Zip.cpp:1: "zlib.h" is no file of the tree' \
  'platform/plat/Zip.cpp=#include "zlib.h"'
check an-include-against-the-layering 1 \
  'platform/plat/Paths.cpp:1: platform/plat may not include "tutils/Text.h" (installer/tutils)' \
  'installer/tutils/Text.h=#pragma once' 'platform/plat/Paths.cpp=#include "tutils/Text.h"'
check the-engine-includes-no-front-end 1 \
  'installer/engine/Installer.cpp:1: installer/engine may not include "ui/InstallerUI.h" (installer/ui)' \
  'installer/ui/InstallerUI.h=#pragma once' 'installer/engine/Installer.cpp=#include "ui/InstallerUI.h"'
check test-code-is-not-checked 0 "check-layering: 1 includes of production code follow" \
  'installer/engine/Installer.h=#pragma once' \
  'installer/engine/Installer.cpp=#include "engine/Installer.h"' \
  'installer/engine/tests/InstallerTest.cpp=#include "engine/Gone.h"\n#include "gtest.h"'

if [ "$failures" -ne 0 ]; then
  echo "check-layering-test: $failures case(s) failed"
  exit 1
fi
echo "check-layering-test: every case passed"
