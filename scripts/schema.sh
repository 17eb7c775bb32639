#!/usr/bin/env bash
# db/schema.sql: every table, view, procedure and trigger as a new database has
# them, written out by the engine's own tool (isql -x) from a database the
# program makes with its scripts. It is for reading; the program never runs it.
#   scripts/schema.sh write <kova_novobanco> [file]   write it (db/schema.sql)
#   scripts/schema.sh check <kova_novobanco>          fail when db/schema.sql differs
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-}
tool=${2:-}
if [ -z "$tool" ] || { [ "$mode" != write ] && [ "$mode" != check ]; }; then
  echo "uso: scripts/schema.sh write|check <kova_novobanco> [arquivo]" >&2
  exit 2
fi
isql=$(command -v isql-fb || command -v isql || true)
if [ -z "$isql" ]; then
  echo "isql não encontrado: rode bash scripts/kova.sh setup" >&2
  exit 1
fi

# Everything in a folder of its own, so that runs side by side never meet.
work=$(mktemp -d "${KOVA_TEST_DIR:-${TMPDIR:-/tmp}}/schema-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The database file's path is the only thing that changes from run to run.
"$tool" "$work/kova.fdb"
{
  echo "-- Each table, view, procedure and trigger of a new database, as the scripts"
  echo "-- of db/ leave them. Written by bash scripts/kova.sh schema: do not edit;"
  echo "-- the program never runs this file."
  "$isql" -x -ch UTF8 -user SYSDBA "$work/kova.fdb" |
    sed -e "s|^/\* CREATE DATABASE '[^']*'|/* CREATE DATABASE 'kova.fdb'|" -e 's/[[:space:]]*$//' |
    cat -s
} > "$work/schema.sql"

if [ "$mode" = write ]; then
  cp "$work/schema.sql" "${3:-$here/db/schema.sql}"
  exit 0
fi
if ! cmp -s "$work/schema.sql" "$here/db/schema.sql"; then
  diff -u "$here/db/schema.sql" "$work/schema.sql" | head -40 >&2 || true
  echo "db/schema.sql está desatualizado: rode bash scripts/kova.sh schema" >&2
  exit 1
fi
