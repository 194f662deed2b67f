#!/usr/bin/env bash
# The layer check itself on small trees: a downward include passes, an upward, a sideways and
# an unknown folder fail, and the offending line is named.
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree() {  # tree NAME FILE CONTENT
  mkdir -p "$work/$1/src/$(dirname "$2")"
  printf '%s\n' "$3" >"$work/$1/src/$2"
}
tree down  film/scenes_data.cpp '#include "film/scenes_data.h"
#include "records/so_data.h"
#include <vector>'
tree down  main.cpp '#include "wiring/app_scenes.h"'
tree up    backend/user_data.cpp '#include "community/themes_manager.h"'
tree side  economy/items.cpp '#include "community/themes_manager.h"'
tree odd   gadgets/thing.cpp '#include "engine/node.h"'

"$check" "$work/down" >/dev/null 2>&1 || fail "a downward include was refused"
for t in up side odd; do
  if "$check" "$work/$t" >/dev/null 2>"$work/$t.err"; then fail "$t: passed"; fi
done
grep -q "src/backend/user_data.cpp:1: includes community/" "$work/up.err" || fail "up: line not named"
grep -q "src/economy/items.cpp:1: includes community/" "$work/side.err" || fail "side: line not named"
grep -q "'gadgets' has no level" "$work/odd.err" || fail "odd: folder not named"
echo "check_layers behaves"
