#!/bin/sh
# The game's cost per simulated frame while a level runs with the world's traffic: level 1,
# flown forward over the city (bench/scripts/city_flight.txt), headless, counted by callgrind
# (instructions do not depend on what else the machine is doing). Two runs of different
# length: the difference, divided by the extra frames, leaves out loading and teardown. Then
# the resident memory of the same flight in a window (SDL's offscreen driver), beside that of an
# empty window with the same context and renderer (bench/render_window_baseline.cpp): the
# difference is the game's own share, the rest is the driver's.
#
#   bench/frame_cost.sh [BUILD_DIR]      (default build/release)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
game=$build/app/skylift
script=$here/scripts/city_flight.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {
    SKYLIFT_DATA_DIR=$work/data$1 SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
        --callgrind-out-file="$work/cg.$1" "$game" --headless --level 1 --frames "$1" --input "$script" \
        --seed 1 >/dev/null 2>"$work/err.$1"
    sed -n 's/.*Collected : //p' "$work/err.$1"
}
short=$(count 100)
long=$(count 400)
echo "instructions per frame: $(( (long - short) / 300 )) (level 1 over the city, with traffic)"

SKYLIFT_DATA_DIR=$work/window LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
    SDL_AUDIODRIVER=dummy /usr/bin/time -f "%M" -o "$work/rss" "$game" --level 1 --frames 400 \
    --input "$script" --seed 1 >/dev/null 2>&1
echo "resident in a window: $(( $(cat "$work/rss") / 1024 )) MB at most"
if [ -x "$build/bench/render_window_baseline" ]; then
    LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
        "$build/bench/render_window_baseline" 400
fi
