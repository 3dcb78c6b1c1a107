#!/usr/bin/env bash
# Builds every unit test with AddressSanitizer and UndefinedBehaviorSanitizer (g++, -O0 for a quick
# build) and runs them; any sanitizer report fails the run (-fno-sanitize-recover=all). Then the
# reader's tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DT846_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure -j"$jobs"


# The helper threads: the reader's tests once more under ThreadSanitizer (clang), every file read
# ahead on the helper thread, and the re-emission's lines rendered ahead against the plain way.
cmake -S . -B build/tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DT846_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target Reader_test EverythingBack_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 T846_READ_AHEAD_FROM=0 build/tsan/tests/Reader_test --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/tests/EverythingBack_test --gtest_brief=1 \
    --gtest_filter='RenderAhead.*'
