#!/usr/bin/env bash
# The smoke run of one benchmark (CTest, label "bench"): the program at its tiny
# size (KOVA_BENCH_SMOKE=1) in a folder of its own, which is also its working and
# temporary folder. It passes when the program ends (0, or 2 for a figure beyond
# its goal: times mean nothing here), printed its result lines and none of them
# says that our result and the ceiling's disagree.
set -uo pipefail
program=$1
base=${KOVA_TEST_DIR:-${TMPDIR:-/tmp}}
mkdir -p "$base"
dir=$(mktemp -d "$base/bench-smoke-XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
log="$dir/saida.txt"
rc=0
# The databases are copies of the test run's template (KOVA_TEST_DIR, shared by
# the run's test programs as they share it); without one, a template of its own.
(cd "$dir" && TMPDIR="$dir" KOVA_TEST_DIR="${KOVA_TEST_DIR:-$dir}" KOVA_BENCH_DIR="$dir" KOVA_BENCH_SMOKE=1 \
  "$program") >"$log" 2>&1 || rc=$?
cat "$log"
if [ "$rc" -ne 0 ] && [ "$rc" -ne 2 ]; then
  echo "smoke: $(basename "$program") ended with $rc" >&2
  exit 1
fi
if ! grep -q '^KOVA-BENCH ' "$log"; then
  echo "smoke: $(basename "$program") printed no result line" >&2
  exit 1
fi
if grep '^KOVA-BENCH ' "$log" | grep -q ' agree=no$'; then
  echo "smoke: $(basename "$program"): our result and the ceiling's disagree" >&2
  exit 1
fi
