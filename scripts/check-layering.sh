#!/usr/bin/env bash
# Checks that production code includes only from the layers below it (or beside it, where the
# table says so). Every `#include "..."` of a .c/.cpp/.h file outside tests/, testing/ and fuzz/
# folders is resolved to a file of the tree (beside the including file first, then under the
# include roots), the file's component is looked up in the table below (the longest folder that
# matches), and the include must stay in the including component or go to one it may use. An
# include that resolves to no file of the tree fails too: its layer cannot be checked (a library
# header is written with angle brackets).
#
#   scripts/check-layering.sh          check the whole tree; exit 1 and list every wrong include
#
# Layers: platform <- tutils <- engine <- actions <- ui <- main (installer); scene <- scene/exports
# <- bridge <- tarncefapi <- the extension module (pim); rendersdk below the bridge and pim; tools on
# top. The README ("Conventions of the tree") names every exception the table below allows.
set -euo pipefail
cd "$(dirname "$0")/.."

# component folder       | components (or single files) its production code may include;
#                          "x/*" means x and every component below it, "*" everything
read -r -d '' TABLE <<'EOF' || true
platform/plat            |
platform/tarnsdk         | platform/plat
platform/kesto           | platform/plat
platform/matconvert      | platform/plat
platform/sketchup        | platform/plat
platform                 | platform/plat
installer/tutils         | platform/plat
installer/engine         | installer/tutils platform/plat
installer/actions        | installer/engine installer/tutils platform/plat
installer/ui/markup      | installer/tutils platform/plat
installer/ui/rtf         | installer/ui/markup installer/tutils platform/plat
installer/ui/images      | installer/tutils platform/plat
installer/ui             | installer/ui/console installer/ui/markup installer/ui/rtf installer/actions installer/engine installer/tutils platform/plat
installer/ui/console     | installer/ui installer/ui/markup installer/ui/rtf installer/actions installer/engine installer/tutils platform/plat
installer/ui/gui         | installer/ui installer/ui/images installer/ui/markup installer/ui/rtf installer/actions installer/engine installer/tutils platform/plat
installer/main           | installer/ui installer/ui/* installer/actions installer/engine installer/tutils platform/plat
installer                | installer/ui installer/ui/* installer/actions installer/engine installer/tutils platform/plat
rendersdk                | platform/*
tarncefapi/scene         | platform/plat
tarncefapi/scene/exports | tarncefapi/scene tarncefapi/TarnCef.h platform/plat
tarncefapi/bridge        | tarncefapi/scene/exports tarncefapi/scene tarncefapi/TarnCef.h rendersdk platform/*
tarncefapi               | tarncefapi/bridge tarncefapi/scene/exports tarncefapi/scene rendersdk platform/*
pim                      | tarncefapi/bridge/EventHandler.h tarncefapi/TarnCef.h tarncefapi/scene/Scene.h tarncefapi/scene/ValueText.h tarncefapi/scene/JsonEscape.h rendersdk platform/*
tools                    | *
EOF

# Folders whose production code is checked, and the folders "<first>/..." includes are found under.
SOURCE_DIRS=(platform installer tarncefapi rendersdk pim tools)
INCLUDE_ROOTS=(installer platform tarncefapi .)

dirs=()
for d in "${SOURCE_DIRS[@]}"; do
  [[ -d $d ]] && dirs+=("$d")
done

# Every file of the tree (tracked or new) once, then every quoted include of production code.
{
  git ls-files --cached --others --exclude-standard -- "${dirs[@]}" | sed 's/^/F /'
  git ls-files --cached --others --exclude-standard -z -- "${dirs[@]}" |
    grep -zE '\.(c|cc|cpp|h|hpp)$' | grep -zvE '(^|/)(tests|testing|fuzz)/' |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/I \1 \2 \3/'
} | awk -v table="$TABLE" -v roots="${INCLUDE_ROOTS[*]}" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function dirname(p) { return (p ~ /\//) ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "." }
  function normal(p,    n, a, out, i, k) {
    n = split(p, a, "/"); k = 0
    for (i = 1; i <= n; i++) {
      if (a[i] == "." || a[i] == "") continue
      if (a[i] == ".." && k > 0) { k--; continue }
      out[++k] = a[i]
    }
    p = ""
    for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
  }
  # The component of a file: the longest table folder holding it; test code is "(test code)".
  function component(p,    d) {
    if (p ~ /(^|\/)(tests|testing|fuzz)\//) return "test code"
    d = dirname(p)
    while (d != "." && d != "") {
      if (d in allowed) return d
      d = dirname(d)
    }
    return "no component"
  }
  function may(from, to, file,    n, a, i, pre) {
    if (from == to) return 1
    n = split(allowed[from], a, " ")
    for (i = 1; i <= n; i++) {
      if (a[i] == "*" || a[i] == to || a[i] == file) return 1
      if (a[i] ~ /\/\*$/) {
        pre = substr(a[i], 1, length(a[i]) - 2)
        if (to == pre || index(to, pre "/") == 1) return 1
      }
    }
    return 0
  }
  BEGIN {
    n = split(table, rows, "\n")
    for (i = 1; i <= n; i++) {
      if (rows[i] !~ /\|/) continue
      split(rows[i], cell, "|")
      allowed[trim(cell[1])] = trim(cell[2])
    }
    nroots = split(roots, root, " ")
    bad = 0
  }
  $1 == "F" { exists[$2] = 1; next }
  $1 == "I" {
    checked++
    file = $2; line = $3; inc = $4
    from = component(file)
    target = normal(dirname(file) "/" inc)
    if (!(target in exists)) {
      target = ""
      for (r = 1; r <= nroots && target == ""; r++) {
        t = normal(root[r] "/" inc)
        if (t in exists) target = t
      }
    }
    if (target == "") {
      printf "%s:%s: \"%s\" is no file of the tree (a library header takes <...>)\n", file, line, inc
      bad++
      next
    }
    to = component(target)
    if (!may(from, to, target)) {
      printf "%s:%s: %s may not include \"%s\" (%s)\n", file, line, from, inc, to
      bad++
    }
  }
  END {
    if (bad) { printf "check-layering: %d include(s) unresolved or against the layering (table in scripts/check-layering.sh)\n", bad; exit 1 }
    printf "check-layering: %d includes of production code follow the layering\n", checked
  }
'
