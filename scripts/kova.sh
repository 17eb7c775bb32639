#!/usr/bin/env bash
# Kova ERP developer entry point.
#   scripts/kova.sh setup   install whatever Debian packages are missing
#   scripts/kova.sh build   setup, then configure and build
#   scripts/kova.sh run     build, then start the program on the embedded database
#   scripts/kova.sh test    build, start a loopback Firebird server, run every test
#   scripts/kova.sh bench   build, run every benchmark on the disk and print their table
#   scripts/kova.sh schema  write db/schema.sql from a new database the scripts make
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KOVA_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-translations-l10n
  firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libssl-dev libxml2-dev libxmlsec1-dev xmlsec1 libcups2-dev libzint-dev zlib1g-dev libjpeg-dev libcurl4-openssl-dev libxlsxwriter-dev libqrencode-dev libzip-dev
  libgtest-dev
  poppler-utils zbar-tools
  mdbtools
  fonts-liberation2
  python3-pyftpdlib python3-openssl
  python3-openpyxl libxml2-utils python3-docx
  xvfb xauth openbox
)

setup() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Instalando: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # The server package must not start the machine's own service: the tests run a private one.
    local made_policy=0
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
      chmod +x /usr/sbin/policy-rc.d
      made_policy=1
    fi
    local rc=0
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || rc=$?
    [ $made_policy = 1 ] && rm -f /usr/sbin/policy-rc.d
    return $rc
  fi
}

configure() {
  setup
  # Paths relative to the checkout, so a fresh clone elsewhere still hits the compiler cache.
  export CCACHE_BASEDIR="$here"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KOVA_CMAKE_ARGS:-} >/dev/null
  fi
}

build() {
  configure
  local before
  before=$(cache_counts)
  cmake --build "$build" -- -j"$(nproc)"
  cache_report "$before" "$(cache_counts)"
}

# Hits and misses of the compiler cache so far, as "hits misses".
cache_counts() {
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
    $1 == "cache_miss" { m += $2 }
    END { print h + 0, m + 0 }'
}

# What this build took from the compiler cache.
cache_report() {
  local h0 m0 h1 m1
  read -r h0 m0 <<< "$1"
  read -r h1 m1 <<< "$2"
  local hits=$(( h1 - h0 )) total=$(( h1 - h0 + m1 - m0 ))
  if [ "$total" -gt 0 ]; then
    echo "Cache do compilador: $hits de $total compilações ($(( hits * 100 / total ))%)."
  else
    echo "Cache do compilador: nada a compilar."
  fi
}

case "${1:-}" in
  setup) setup ;;
  build) build ;;
  run)
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "Sem tela gráfica (DISPLAY vazio): rode este comando numa sessão gráfica." >&2
      exit 1
    fi
    exec "$build/app/kova"
    ;;
  test)
    build
    server_dir="$build/fbserver"
    eval "$(bash "$here/scripts/fbserver.sh" "$server_dir" | sed 's/^/export /')"
    # Test databases are copies thrown away after each test: memory is enough for them.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
      export KOVA_TEST_DIR="/dev/shm/kova-tests-$$"
    else
      export KOVA_TEST_DIR="$build/testdata"
    fi
    trap 'rm -rf "$KOVA_TEST_DIR"; bash "$here/scripts/fbserver.sh" "$server_dir" stop' EXIT
    rm -rf "$KOVA_TEST_DIR"
    mkdir -p "$KOVA_TEST_DIR"
    started=$(date +%s)
    rc=0
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 1500 || rc=$?
    echo "Testes: $(( $(date +%s) - started )) s em $(nproc) núcleo(s)."
    exit $rc
    ;;
  bench)
    build
    # Each benchmark makes its databases in a folder of its own under this one, on
    # the disk (forced writes on), as a user's machine runs them: never in memory.
    data="$build/bench/bench-data"
    logs="$build/bench-logs"
    mkdir -p "$data" "$logs"
    table="$logs/table.txt"
    : > "$table"
    started=$(date +%s)
    for program in "$build"/bench/kova_bench_*; do
      # Only the programs: the build also leaves a kova_bench_<name>_autogen folder beside each.
      [ -f "$program" ] && [ -x "$program" ] || continue
      name=${program##*/kova_bench_}
      log="$logs/$name.txt"
      echo "== $name" >&2
      rc=0
      KOVA_BENCH_DIR="$data" "$program" >"$log" 2>&1 || rc=$?
      if grep -q '^KOVA-BENCH ' "$log"; then
        # A figure that ended the program with an error is marked beside its row.
        grep '^KOVA-BENCH ' "$log" | sed 's/^KOVA-BENCH //' | awk -v rc="$rc" '
          { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = substr($i, length(kv[1]) + 2) }
            met = v["met"]
            if (v["agree"] == "no") met = met " (results differ)"
            if (rc != 0 && rc != 2) met = met " (exit " rc ")"
            printf "%-34s %12s %12s %-3s %9s %10s  %s\n", v["name"], v["ours"], v["ceiling"], v["unit"], v["ratio"], v["goal"], met }' >> "$table"
      else
        printf "%-34s %12s %12s %-3s %9s %10s  %s\n" "$name" "-" "-" "" "-" "-" "failed (exit $rc, see $log)" >> "$table"
      fi
    done
    printf "%-34s %12s %12s %-3s %9s %10s  %s\n" "name" "ours" "ceiling" "" "ratio" "goal" "met or short"
    cat "$table"
    echo "Benchmarks: $(( $(date +%s) - started )) s; the output of each in $logs."
    ;;
  schema)
    # Only the small program that makes the database is built for it.
    configure
    cmake --build "$build" --target kova_novobanco -- -j"$(nproc)"
    bash "$here/scripts/schema.sh" write "$build/app/kova_novobanco" "$here/db/schema.sql"
    echo "db/schema.sql escrito."
    ;;
  sanitize)
    # The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of its own.
    KOVA_BUILD_DIR="${KOVA_SANITIZE_DIR:-$here/build-sanitize}" KOVA_CMAKE_ARGS="-DKOVA_SANITIZE=ON" \
      ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
      LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      exec bash "$0" test
    ;;
  *)
    echo "uso: scripts/kova.sh setup|build|run|test|sanitize|bench|schema" >&2
    exit 2
    ;;
esac
