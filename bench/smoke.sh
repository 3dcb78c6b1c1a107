#!/usr/bin/env bash
# Quick pass of the benchmark for ctest: a 10,000-entity drawing in both encodings, recoloured
# by t846 and timed once by the runner against awk and cp. Checks that everything runs and
# that the output is a whole drawing; asserts no timing.
set -euo pipefail
tool_dir=$1 bench_dir=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench_dir/t846gen" --settings "$work/t846.dat"
"$bench_dir/t846gen" --entities 10000 "$work/cp932.txt"
"$bench_dir/t846gen" --entities 10000 --utf8 "$work/utf8.txt"

for f in cp932 utf8; do
  mkdir -p "$work/$f"
  cp "$work/t846.dat" "$work/$f/"
  cp "$work/$f.txt" "$work/$f/JWC_TEMP.TXT"
  "$tool_dir/t846" --dir "$work/$f" --verbose
  head -c 5 "$work/$f/JWC_TEMP.TXT" | grep -q 'hd' || { echo "$f: output does not start with hd"; exit 1; }
  lines=$(wc -l < "$work/$f/JWC_TEMP.TXT")
  [ "$lines" -gt 10000 ] || { echo "$f: only $lines lines written"; exit 1; }
done

"$bench_dir/t846bench" --t846 "$tool_dir/t846" --phases "$bench_dir/t846phases" --awk "$src/recolour.awk" --dat "$work/t846.dat" \
    --work "$work/run" --runs 1 cp932-10k="$work/cp932.txt" utf8-10k="$work/utf8.txt"
