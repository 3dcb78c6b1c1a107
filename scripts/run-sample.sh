#!/usr/bin/env bash
# Builds the console program (native, Release) and runs it on a copy of the bundled sample: a
# small floor plan as the host hands it over (samples/JWC_TEMP.TXT, CP932) and a settings file
# with three tables (samples/t846.dat). Prints the summary and the recoloured drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for p in cmake g++ make; do
  command -v "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends cmake g++ make >/dev/null
fi

cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DT846_TESTS=OFF >/dev/null
cmake --build build/sample --target t846 -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp samples/JWC_TEMP.TXT samples/t846.dat "$work/"
table=${1:-}
args=(--dir "$work" --verbose)
[ -n "$table" ] && args+=(--table "$table")

cp2utf8() { iconv -f CP932 -t UTF-8 "$1" 2>/dev/null || cat "$1"; }

echo "== sample floor plan: $(grep -c '' samples/JWC_TEMP.TXT) lines in, settings: table ${table:-as saved}"
echo "\$ t846 ${args[*]}"
status=0
build/sample/t846 "${args[@]}" 2>&1 || status=$?
[ "$status" = 0 ] || { echo "t846 ended with status $status" >&2; exit "$status"; }

echo
echo "== colour lines before -> after (line colour lc, point colour pn, text type cn)"
count() { cp2utf8 "$1" | tr -d '\r' | grep -E '^(lc|pn|cn)[0-9]' | awk '{print $1}' | sort | uniq -c |
          awk '{printf "%s x%s  ", $2, $1} END {print ""}'; }
printf 'before: '; count samples/JWC_TEMP.TXT
printf 'after:  '; count "$work/JWC_TEMP.TXT"

echo
echo "== JWC_TEMP.TXT as written back for the host (first 40 of $(grep -c '' "$work/JWC_TEMP.TXT") lines)"
cp2utf8 "$work/JWC_TEMP.TXT" | tr -d '\r' | head -40

if cmp -s samples/t846.dat "$work/t846.dat"; then
  echo "== t846.dat unchanged (the console front end never rewrites the settings)"
else
  echo "== t846.dat changed: unexpected" >&2
  exit 1
fi
