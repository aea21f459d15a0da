#!/bin/sh
# Instructions per rendered frame of the whole game scene from each viewpoint of world_bench,
# the software rasteriser's threads included, counted by callgrind: unlike the wall clock or
# CPU time, the count does not change with what else the machine is doing. Two runs of
# different length per viewpoint; their difference, divided by the extra frames, leaves out
# loading. Environment settings (LP_NUM_THREADS, SKY_BENCH_WITHOUT, ...) pass through.
#
#   bench/world_cost.sh [BUILD_DIR] [JOBS]      (default build/release, 4 runs at a time)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
jobs=${2:-4}
bench=$build/bench/world_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
# Every run compiles its shaders: a run that found them in Mesa's disk cache, written by the
# other run of the pair, would count fewer instructions in its set-up.
export MESA_SHADER_CACHE_DISABLE=true

for view in Start City Harbour Forest Mountains; do
    for n in 1 5; do echo "$view $n"; done
done | xargs -P "$jobs" -n 2 sh -c '
    SKY_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --smc-check=all --callgrind-out-file=/dev/null \
        "$0" --benchmark_filter="BM_World/$1/" >/dev/null 2>"'"$work"'/$1.$2" || true' "$bench"

for view in Start City Harbour Forest Mountains; do
    short=$(sed -n 's/.*Collected : //p' "$work/$view.1")
    long=$(sed -n 's/.*Collected : //p' "$work/$view.5")
    if [ -z "$short" ] || [ -z "$long" ]; then
        echo "$view: no count (see valgrind's output)"
        continue
    fi
    echo "$view: $(( (long - short) / 4 / 1000 ))k instructions per frame"
done
echo "(LP_NUM_THREADS=$LP_NUM_THREADS${SKY_BENCH_WITHOUT:+, without $SKY_BENCH_WITHOUT})"
