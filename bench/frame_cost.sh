#!/bin/sh
# The game's cost per frame while a level runs with the world's traffic: level 1, flown forward
# over the city (bench/scripts/city_flight.txt), counted by callgrind (instructions do not
# depend on what else the machine is doing): the simulation alone (headless), then the whole
# rendered frame (in a window at 1280x720, Medium, the software rasteriser's threads included).
# Two runs of different length each: the difference, divided by the extra frames, leaves out
# loading and teardown. Then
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

# count NAME FRAMES ARGS...: the instructions of a run of that many frames.
count() {
    name=$1 frames=$2
    shift 2
    SKYLIFT_DATA_DIR=$work/data.$name.$frames SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
        valgrind --tool=callgrind --smc-check=all --callgrind-out-file=/dev/null "$game" --level 1 \
        --frames "$frames" --input "$script" --seed 1 "$@" >/dev/null 2>"$work/err.$name.$frames"
    sed -n 's/.*Collected : //p' "$work/err.$name.$frames"
}
count sim 100 --headless >"$work/sim.short" &
count sim 400 --headless >"$work/sim.long" &
# The rendered frames advance by the same 1/60 s as the headless ones, so both runs of a pair
# play the same frames.
LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
    count window 100 --fixed-dt 0.0166667 >"$work/window.short" &
LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
    count window 130 --fixed-dt 0.0166667 >"$work/window.long" &
wait
sim=$(( ($(cat "$work/sim.long") - $(cat "$work/sim.short")) / 300 ))
rendered=$(( ($(cat "$work/window.long") - $(cat "$work/window.short")) / 30 ))
echo "instructions per frame: $sim simulated (headless), $rendered rendered (in a window, Medium)" \
    "(level 1 over the city, with traffic)"

SKYLIFT_DATA_DIR=$work/window LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
    SDL_AUDIODRIVER=dummy /usr/bin/time -f "%M" -o "$work/rss" "$game" --level 1 --frames 400 \
    --input "$script" --seed 1 >/dev/null 2>&1
echo "resident in a window: $(( $(cat "$work/rss") / 1024 )) MB at most"
if [ -x "$build/bench/render_window_baseline" ]; then
    LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} \
        "$build/bench/render_window_baseline" 400
fi
