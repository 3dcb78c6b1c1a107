#!/usr/bin/env bash
# The benchmark in one command: builds Release, generates the drawings (cached under
# build/bench/data), then times t846 end to end and by phase, the awk pass and cp on each file,
# side by side, and prints the table with the ratios and the targets.
#
#   bash bench/run.sh            5 rounds (RUNS=N for another number)
#
# Exit status 0 when every target is met, 1 when one is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
build=build/bench
data=$build/data

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DT846_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target t846 t846gen t846phases t846bench >/dev/null
command -v mawk >/dev/null || { echo "mawk is missing: bash scripts/install-deps.sh" >&2; exit 2; }

mkdir -p "$data"
gen=$build/bench/t846gen
# name, then the generator's arguments; a file is made again when the generator is newer.
drawings=(
  "cp932-10k   --entities 10000"
  "cp932-100k  --entities 100000"
  "cp932-1M    --entities 1000000"
  "utf8-10k    --entities 10000 --utf8"
  "utf8-100k   --entities 100000 --utf8"
  "utf8-1M     --entities 1000000 --utf8"
  "curves-1M   --entities 1000000 --curves 20000"
  "flat-1M     --entities 1000000 --curves 20000 --flat"
)
files=()
for drawing in "${drawings[@]}"; do
  read -r name args <<<"$drawing"
  file=$data/$name.txt
  if [ ! -f "$file" ] || [ "$gen" -nt "$file" ]; then
    # shellcheck disable=SC2086
    "$gen" $args "$file"
  fi
  files+=("$name=$file")
done
[ -f "$data/t846.dat" ] && [ "$data/t846.dat" -nt "$gen" ] || "$gen" --settings "$data/t846.dat"

# The Windows build under Wine beside the Linux one, unless WINE=0 or MinGW or Wine is missing.
win=()
if [ "${WINE:-1}" != 0 ] && command -v wine >/dev/null && command -v x86_64-w64-mingw32-g++ >/dev/null; then
  cmake -S . -B build/bench-win64 -DCMAKE_BUILD_TYPE=Release -DT846_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build/bench-win64 -j2 --target t846 t846phases >/dev/null
  export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  # A prefix made here leaves its server running for a few seconds; the persistent one below can
  # start only once that one has gone.
  if [ ! -d "$WINEPREFIX" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # One Wine server for the whole run, so that each program's start-up is the same short one.
  # Its server and services start here, holding none of this script's output open.
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wine build/bench-win64/t846.exe --version </dev/null >/dev/null 2>&1 || true
  win=(--win-t846 build/bench-win64/t846.exe --win-phases build/bench-win64/t846phases.exe)
fi

echo "bash bench/run.sh (RUNS=$runs) on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, T846_THREADS=${T846_THREADS:-unset, so min($(nproc), 4) threads}, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/t846bench" --t846 "$build/t846" --phases "$build/bench/t846phases" --awk bench/recolour.awk --dat "$data/t846.dat" \
    --work "$build/work" --runs "$runs" \
    --main cp932-1M --small cp932-10k --curves curves-1M --flat flat-1M "${win[@]}" "${files[@]}"
