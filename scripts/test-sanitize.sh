#!/usr/bin/env bash
# Builds every unit test with AddressSanitizer and UndefinedBehaviorSanitizer (g++, -O0 for a quick
# build) and runs them; any sanitizer report fails the run (-fno-sanitize-recover=all).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DT846_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

