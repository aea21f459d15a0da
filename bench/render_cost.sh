#!/bin/sh
# Instructions per frame of render_bench's city, the software rasteriser's threads included,
# counted by callgrind (a count does not change with what else the machine is doing): the full
# Medium frame (BM_CityFrame), its floor (BM_CityFloor: the same visible set, depth and one flat
# colour) and the frame without shadows, then the frame's ratio to the floor. Two runs of
# different length per benchmark; their difference over the extra frames leaves out the set-up.
#
#   bench/render_cost.sh [BUILD_DIR]      (default build/release; LP_NUM_THREADS passes through)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
bench=$build/bench/render_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
# Every run compiles its shaders: a run that found them in Mesa's disk cache, written by the
# other run of the pair, would count fewer instructions in its set-up.
export MESA_SHADER_CACHE_DISABLE=true

for name in BM_CityFrame BM_CityFloor BM_CityFrameNoShadows; do
    for n in 3 7; do echo "$name $n"; done
done | xargs -P 4 -n 2 sh -c '
    SKY_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --smc-check=all --callgrind-out-file=/dev/null \
        "$0" --benchmark_filter="^$1/" >/dev/null 2>"'"$work"'/$1.$2" || true' "$bench"

count() {
    short=$(sed -n 's/.*Collected : //p' "$work/$1.3")
    long=$(sed -n 's/.*Collected : //p' "$work/$1.7")
    if [ -z "$short" ] || [ -z "$long" ]; then echo 0; else echo $(( (long - short) / 4 )); fi
}
frame=$(count BM_CityFrame)
floor=$(count BM_CityFloor)
bare=$(count BM_CityFrameNoShadows)
echo "frame: $((frame / 1000))k instructions (Medium: shadows, sky, HUD, minimap)"
echo "floor: $((floor / 1000))k instructions (same visible set, depth and one flat colour)"
echo "frame without shadows: $((bare / 1000))k instructions"
if [ "$floor" -gt 0 ]; then
    echo "frame / floor: $(awk "BEGIN { printf \"%.2f\", $frame / $floor }")"
fi
echo "(LP_NUM_THREADS=$LP_NUM_THREADS)"
