#!/usr/bin/env bash
# Builds every unit test with ThreadSanitizer (g++, -O1) and runs them on several threads whatever
# the machine has (T846_THREADS=4), so that the reading and writing side by side run under it;
# any report of a data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DT846_TSAN=ON -DT846_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
T846_THREADS=4 ctest --test-dir build/tsan --output-on-failure -j"$jobs"
