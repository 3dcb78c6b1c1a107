#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang++ with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time on its seed corpus: fuzz/seeds/ plus the test fixtures and samples.
#   FUZZ_SECONDS   seconds per target at most (default 45)
#   FUZZ_SEED      libFuzzer's random seed (default 1). With a fixed seed and a fixed number of
#                  executions per target the run is repeatable, so a run that passed here passes
#                  in CI too; set FUZZ_SEED=0 (a new seed each time) and a larger FUZZ_SECONDS
#                  to explore further.
#   FUZZ_TARGETS   targets to run (default: all fuzz/*_fuzz.cpp)
# New inputs collect in build/fuzz/corpus/<target>/ (kept between local runs); a crash or a broken
# property stops the script and leaves its input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-45}
jobs=$(nproc)

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DT846_FUZZ=ON -DT846_TESTS=OFF -DT846_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs"

targets=${FUZZ_TARGETS:-$(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')}
mkdir -p build/fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
summary=""
for t in $targets; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  # Seeds: the hand-made ones of fuzz/seeds/ and the test fixtures and samples of the same kind,
  # gathered in one folder (libFuzzer takes folders; a file argument would only be replayed).
  seeds=build/fuzz/seeds/$t
  rm -rf "$seeds" && mkdir -p "$seeds"
  case $t in
    transfer_fuzz|stability_fuzz)
      cp fuzz/seeds/transfer/* "$seeds"/
      cp tests/fixtures/*.txt "$seeds"/ 2>/dev/null || true
      [ -f samples/JWC_TEMP.TXT ] && cp samples/JWC_TEMP.TXT "$seeds"/sample-JWC_TEMP.TXT ;;
    settings_fuzz)
      cp fuzz/seeds/settings/* "$seeds"/
      [ -f samples/t846.dat ] && cp samples/t846.dat "$seeds"/sample.dat ;;
    jwf_fuzz) cp fuzz/seeds/jwf/* "$seeds"/ ;;
    rules_fuzz) cp fuzz/seeds/rules/* "$seeds"/ ;;
    tablefile_fuzz) cp fuzz/seeds/tablefile/* "$seeds"/ ;;
  esac
  # Memory stays bounded in proportion to the input: inputs up to 64 KiB, 1 GiB of memory at most.
  # Executions per target: about 30 seconds' worth of each target on this machine.
  case $t in
    rules_fuzz) runs=150000 ;; tablefile_fuzz) runs=150000 ;; jwf_fuzz) runs=100000 ;; transfer_fuzz) runs=60000 ;;
    stability_fuzz) runs=25000 ;; *) runs=5000 ;;
  esac
  [ "${FUZZ_SEED:-1}" = 0 ] && runs=-1
  log=build/fuzz/$t.log
  if ! "build/fuzz/fuzz/$t" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=1024 \
        -malloc_limit_mb=1024 -timeout=20 -print_final_stats=1 \
        -seed="${FUZZ_SEED:-1}" -runs="$runs" \
        -artifact_prefix="build/fuzz/artifacts/$t-" "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t failed; input in build/fuzz/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  summary+="$t: ${runs:-?} executions in ${secs} s"$'\n'
done
printf '%s' "$summary"
