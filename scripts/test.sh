#!/usr/bin/env bash
# Builds everything and runs the whole test suite with CTest.
# SANITIZE=1 builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
# The server suites run against a throwaway PostgreSQL cluster started here and stopped on exit
# (PALLET_PG_URI names an existing server instead; PALLET_PG=off leaves them skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-asan}
  "$root/scripts/build.sh" -DPALLET_SANITIZE=ON -DPALLET_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  export BUILD_DIR=${BUILD_DIR:-$root/build}
  "$root/scripts/build.sh"
fi
cd "$BUILD_DIR"
if [ "${PALLET_PG:-on}" != off ] && [ -z "${PALLET_PG_URI:-}" ]; then
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/pallet-pg.XXXXXX")
  trap '"$root/scripts/pg-cluster.sh" stop "$pgdir"' EXIT
  PALLET_PG_URI=$("$root/scripts/pg-cluster.sh" start "$pgdir")
  export PALLET_PG_URI
fi
ctest --output-on-failure -j"${JOBS:-$(nproc)}"
