#!/usr/bin/env bash
# The preview's timings on the 1,000,000-entity drawing: the display list, palette, culling and
# SVG natively (t846previewbench), then the picture in the Windows build under Wine
# (t846previewpaint: first picture, a pan, a zoom, a cell edit, into a 1200 x 800 bitmap).
#
#   bash bench/preview.sh        RUNS=N for another number of rounds (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
bash scripts/install-deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DT846_TESTS=OFF >/dev/null
cmake --build build/bench -j2 --target t846gen t846previewbench >/dev/null
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win64 -j2 --target t846previewpaint >/dev/null

data=build/bench/data
mkdir -p "$data" build/bench/preview
[ -f "$data/cp932-1M.txt" ] || build/bench/bench/t846gen --entities 1000000 "$data/cp932-1M.txt"
cp "$data/cp932-1M.txt" build/bench/preview/JWC_TEMP.TXT
build/bench/bench/t846gen --settings build/bench/preview/t846.dat

echo "bash bench/preview.sh (RUNS=$runs) on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "native, cp932-1M:"
build/bench/bench/t846previewbench "$data/cp932-1M.txt" "$runs"
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wineprefix} WINEDEBUG=-all LANG=ja_JP.UTF-8
wineboot -i >/dev/null 2>&1 || true
echo "Windows build under Wine, cp932-1M, medians in ms:"
wine build/win64/t846previewpaint.exe "Z:$PWD/build/bench/preview" "$runs"
