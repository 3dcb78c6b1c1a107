#!/usr/bin/env bash
# Kills the console front end with SIGKILL at random moments while it converts a large transfer
# file, many times over. Afterwards JWC_TEMP.TXT must always be, byte for byte, either the host's
# file or our complete output, never anything in between; a later run must still write it whole.
#   KILL_RUNS      number of killed runs (default 100)
#   KILL_ENTITIES  size of the generated transfer file (default 200000 entities)
#   T846, T846GEN  the program and the benchmark's drawing generator (default: build/native)
# Half of the runs are killed anywhere in the run, half towards its end, where the file is written.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${KILL_RUNS:-100}
ents=${KILL_ENTITIES:-200000}
bin=${T846:-build/native/t846}
gen=${T846GEN:-build/native/bench/t846gen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$gen" --entities "$ents" --curves 2000 "$work/host.txt"
dir=$work/run
mkdir -p "$dir"
"$gen" --settings "$dir/t846.dat"
cp "$dir/t846.dat" "$work/settings.dat"

# The complete output, and how long a whole run takes (microseconds).
cp "$work/host.txt" "$dir/JWC_TEMP.TXT"
start=$(date +%s%N)
"$bin" --dir "$dir"
took=$(( ($(date +%s%N) - start) / 1000 ))
cp "$dir/JWC_TEMP.TXT" "$work/complete.txt"
cmp -s "$work/complete.txt" "$work/host.txt" && { echo "kill test: the output equals the input" >&2; exit 1; }

host=0 complete=0
for ((i = 1; i <= runs; i++)); do
  cp "$work/host.txt" "$dir/JWC_TEMP.TXT"
  r=$(( RANDOM * 32768 + RANDOM ))
  if (( i % 2 )); then delay=$(( r % (took * 11 / 10 + 1) ))                 # anywhere
  else delay=$(( took * 7 / 10 + r % (took * 4 / 10 + 1) )); fi           # 70 %-110 % of a run
  "$bin" --dir "$dir" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s "$dir/JWC_TEMP.TXT" "$work/host.txt"; then
    host=$((host + 1))
  elif cmp -s "$dir/JWC_TEMP.TXT" "$work/complete.txt"; then
    complete=$((complete + 1))
  else
    mkdir -p build && cp "$dir/JWC_TEMP.TXT" build/kill-test-failure.txt
    echo "kill test: run $i killed after ${delay} us left a file that is neither the host's nor ours" \
         "(kept in build/kill-test-failure.txt)" >&2
    exit 1
  fi
  cmp -s "$dir/t846.dat" "$work/settings.dat" || { echo "kill test: the settings file changed" >&2; exit 1; }
done
temps=$(find "$dir" -name '*.tmp' | wc -l)

# Leftover temporary files do not disturb the next run.
cp "$work/host.txt" "$dir/JWC_TEMP.TXT"
"$bin" --dir "$dir"
cmp -s "$dir/JWC_TEMP.TXT" "$work/complete.txt" || { echo "kill test: the next run's output differs" >&2; exit 1; }
echo "kill test: $runs runs killed at random (a whole run takes $((took / 1000)) ms): $host left the" \
     "host's file, $complete our complete output, none anything else; $temps temporary files left by" \
     "runs killed while writing, the next run wrote its file whole"
