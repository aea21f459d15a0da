#!/bin/sh
# The game's own memory: the peak resident size of a level flown over the city
# (bench/scripts/city_flight.txt) and of the main menu with its interstitial up, each less that
# of an empty window with the same context and renderer (bench/render_window_baseline.cpp),
# which is what the driver takes (Mesa's llvmpipe with LLVM, its threads' tiles). Windows of
# 1280x720 through SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise, 2 llvmpipe
# threads unless LP_NUM_THREADS does. Each is run three times: the median, least and most.
#
#   bench/memory.sh [BUILD_DIR]      (default build/release)
#
# prints
#   empty window: N MB (least-most)
#   share level: N MB (least-most)
#   share menu: N MB (least-most)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
game=$build/app/skylift
baseline=$build/bench/render_window_baseline
script=$here/scripts/city_flight.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy
runs="1 2 3"

# Peak resident kilobytes of a command.
peak() {
    /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1
    cat "$work/rss"
}

# "median (least-most)" in MB of kilobyte figures, one a line.
summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%d MB (%d-%d)\n", v[int((NR + 1) / 2)] / 1024, v[1] / 1024, v[NR] / 1024 }'
}

empty=$(for i in $runs; do peak "$baseline" 400; done)
middle=$(echo "$empty" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "empty window: $(echo "$empty" | summary)"

# The level: its briefing closed, then flown forward over the city with the world's traffic.
for i in $runs; do
    echo $(( $(peak "$game" --level 1 --frames 400 --input "$script" --seed 1 --data-dir "$work/level$i") - middle ))
done | summary | sed 's/^/share level: /'

# The main menu as it opens: the banner and, once loaded, the interstitial over it.
for i in $runs; do
    echo $(( $(peak "$game" --frames 400 --seed 1 --data-dir "$work/menu$i") - middle ))
done | summary | sed 's/^/share menu: /'
