#!/usr/bin/env bash
# What the user waits for in the window on the 1,000,000-entity drawing: the real t846.exe
# (Windows build) under Xvfb and Wine, started as the host starts it. Times the start until its
# window shows (reading included), then from Enter for OK until the transfer file is replaced,
# until the settings file is replaced, and until the program has ended. Prints each round and
# the medians.
#
# Without a window manager (Xvfb alone), Wine waits 2 s for a hidden window's withdrawn state
# that no manager reports ("wait_for_withdrawn_state ... timed out" in its log), while the
# window is destroyed: the end comes that much later here than on Windows or a desktop.
#
#   bash bench/ok-wait.sh        RUNS=N for another number of rounds (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-5}
bash scripts/install-deps.sh
cmake -S . -B build/bench >/dev/null -DCMAKE_BUILD_TYPE=Release -DT846_TESTS=OFF
cmake --build build/bench -j2 --target t846gen >/dev/null
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win64 -j2 --target t846 >/dev/null
data=build/bench/data
[ -f "$data/cp932-1M.txt" ] || build/bench/bench/t846gen --entities 1000000 "$data/cp932-1M.txt"
work=build/bench/ok-wait
rm -rf "$work" && mkdir -p "$work"
cp build/win64/t846.exe "$work/"
build/bench/bench/t846gen --settings "$work/t846.dat.in"

export WINEPREFIX=$root/build/bench/ok-wait-prefix WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
wineboot -i >/dev/null 2>&1 || true
# The boot leaves its server running for a few seconds; the persistent one can start only once
# that one has gone.
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1           # one server for every round: a steady start-up

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
shown=() toFile=() toDat=() toEnd=()
echo "bash bench/ok-wait.sh (RUNS=$runs) on $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$runs"); do
    cp "$data/cp932-1M.txt" "$work/JWC_TEMP.TXT"
    cp "$work/t846.dat.in" "$work/t846.dat"
    start=$(now)
    (cd "$work" && exec wine ./t846.exe >/dev/null 2>&1) &
    pid=$!
    win=""
    for _ in $(seq 600); do
        win=$(xdotool search --onlyvisible --name '^t846' 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.02
    done
    [ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
    up=$(now)
    sleep 1                                    # the user looks at the tables
    eval "$(xdotool getwindowgeometry --shell "$win")"
    datInode=$(stat -c %i "$work/t846.dat")
    xdotool mousemove $((X + 580)) $((Y + 150)) key Return
    ok=$(now) written="" saved=""
    for _ in $(seq 3000); do
        [ -z "$written" ] && [ "$(head -c 2 "$work/JWC_TEMP.TXT")" = hd ] && written=$(now)
        [ -z "$saved" ] && [ "$(stat -c %i "$work/t846.dat" 2>/dev/null)" != "$datInode" ] && saved=$(now)
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    kill -0 "$pid" 2>/dev/null && { echo "the program did not end" >&2; exit 1; }
    ended=$(now)
    [ "$(head -c 2 "$work/JWC_TEMP.TXT")" = hd ] || { echo "the transfer file was not written" >&2; exit 1; }
    written=${written:-$ended} saved=${saved:-$ended}
    shown+=("$(ms "$start" "$up")") toFile+=("$(ms "$ok" "$written")") toDat+=("$(ms "$ok" "$saved")")
    toEnd+=("$(ms "$ok" "$ended")")
    echo "round $r: window after ${shown[-1]} ms; after OK: transfer file ${toFile[-1]} ms," \
         "settings ${toDat[-1]} ms, end ${toEnd[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "medians: window after $(median "${shown[@]}") ms; after OK: transfer file $(median "${toFile[@]}") ms," \
     "settings $(median "${toDat[@]}") ms, end $(median "${toEnd[@]}") ms"
