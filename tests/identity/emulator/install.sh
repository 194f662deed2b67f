#!/usr/bin/env bash
# Installs the pinned identity emulator into node_modules, only when it is missing or the lockfile
# changed since the last install.
set -euo pipefail
cd "$(dirname "$0")"
stamp=node_modules/.historias-lockfile.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ -x node_modules/.bin/firebase && -f $stamp && "$(cat "$stamp")" == "$want" ]]; then
  exit 0
fi
command -v npm >/dev/null || { echo "npm is not installed" >&2; exit 2; }
npm ci --no-audit --no-fund --loglevel=error
echo "$want" > "$stamp"
