#!/usr/bin/env bash
# Builds the tool natively and for Windows (MinGW-w64) and runs every test: natively, and the
# Windows test programs under Wine with a Japanese locale (ANSI code page 932), then the window
# tests (the real program under Xvfb and Wine) and the release zips.
#
# `bash scripts/test.sh quick` is the developer's loop: the native build of the core and its unit
# tests only (no benchmark programs, no Windows builds, no window, no sanitizers), in build/quick.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "${1:-}" = quick ]; then
  cmake -S . -B build/quick -DCMAKE_BUILD_TYPE=Release -DT846_BENCH=OFF >/dev/null
  cmake --build build/quick -j"$jobs"
  ctest --test-dir build/quick --output-on-failure -j"$jobs"
  exit 0
fi
bash scripts/install-deps.sh

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$jobs"
# On one thread, the plain path; with the machine's default (its processors, at most four); and
# with the reading and writing spread over four threads whatever the machine has.
T846_THREADS=1 ctest --test-dir build/native --output-on-failure -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"
T846_THREADS=4 ctest --test-dir build/native --output-on-failure -j"$jobs"

cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win64 -j"$jobs"
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build/win64 --output-on-failure -j"$jobs"
# The 32-bit Windows build takes other code paths (no SSE2, no 128-bit integers, x87
# arithmetic): its unit tests under Wine's 32-bit part.
cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release -DT846_BENCH=OFF \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
cmake --build build/win32 -j"$jobs"
ctest --test-dir build/win32 --output-on-failure -j"$jobs"
bash tests/window/run.sh build/win64
bash scripts/package.sh

# Reliability: every unit test again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# under ThreadSanitizer on four threads; the console front end killed at random while it
# writes, then each fuzz target for a bounded time.
bash scripts/test-sanitize.sh
bash scripts/test-tsan.sh
KILL_RUNS=${KILL_RUNS:-100} bash scripts/kill-test.sh
FUZZ_SECONDS=${FUZZ_SECONDS:-45} bash scripts/fuzz.sh
