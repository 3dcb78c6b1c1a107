#!/usr/bin/env bash
# Quick pass of the benchmark for ctest: a 10,000-entity drawing in both encodings, recoloured
# by t846 and timed once by the runner against awk and cp. Checks that everything runs and
# that the output is a whole drawing; asserts no timing. Then a 40,000-entity drawing in both
# encodings, large enough to be read and written side by side, recoloured on one thread and on
# two, three and four (the chunks are larger below four): every output must be the same bytes.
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

for enc in "" --utf8; do
  "$bench_dir/t846gen" --entities 40000 --curves 800 $enc "$work/spread.txt"
  for threads in 1 2 3 4; do
    mkdir -p "$work/spread$threads"
    cp "$work/t846.dat" "$work/spread$threads/"
    cp "$work/spread.txt" "$work/spread$threads/JWC_TEMP.TXT"
    T846_THREADS=$threads "$tool_dir/t846" --dir "$work/spread$threads"
  done
  for threads in 2 3 4; do
    cmp "$work/spread1/JWC_TEMP.TXT" "$work/spread$threads/JWC_TEMP.TXT" ||
      { echo "spread${enc}: one thread and $threads wrote different bytes"; exit 1; }
  done
done
