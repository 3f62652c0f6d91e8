#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer into build-fuzz/ and runs each for SECONDS
# (default 60): scripts/fuzz.sh [SECONDS] [TARGET...]. Targets: dialect, formats, numbers.
# Any finding (crash, sanitizer report, leak of time or memory) fails the run; its input is
# copied to fuzz/regressions/TARGET/, where the fuzz_replay_TARGET test keeps replaying it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dialect formats numbers)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
# A fixed seed makes a run repeatable (CI fuzzes the same inputs each time, a finding replays);
# FUZZ_SEED=0 lets libFuzzer pick one, for longer exploring runs by hand.
seed=${FUZZ_SEED:-1}

"$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPALLET_FUZZ=ON \
  -DPALLET_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-$target"
  mkdir -p "$work/corpus" "$work/findings"
  echo "fuzz: $target for ${seconds}s"
  # New inputs go to the first folder (the build's); the kept ones seed the run; a target's
  # dictionary (fuzz/TARGET.dict), where it has one, gives the mutations its words.
  dict=()
  [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
  if ! "$build/bin/fuzz_$target" "$work/corpus" "$root/fuzz/corpus/$target" "$root/fuzz/regressions/$target" "${dict[@]}" \
      -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=4096 \
      -artifact_prefix="$work/findings/" -print_final_stats=1 2>"$work/log"; then
    status=1
    tail -n 60 "$work/log" >&2
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+.*DONE)' "$work/log" || true
  grep -E 'cov: [0-9]+' "$work/log" | tail -n 1 || true
  for finding in "$work"/findings/*; do
    [ -e "$finding" ] || continue
    cp "$finding" "$root/fuzz/regressions/$target/"
    echo "fuzz: $target finding kept as fuzz/regressions/$target/$(basename "$finding")" >&2
    rm "$finding"
  done
done
exit $status
