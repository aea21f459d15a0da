#!/usr/bin/env bash
# CPU use of the game in a window, as CPU seconds per second of wall time (1.00 = one core
# busy), in three states: the main menu, in flight (the autopilot flying level 1 at real
# speed) and paused with the window unfocused. Each runs on a display of its own (Xvfb, where
# swaps never wait for a vertical blank, as on a driver without vsync) with Mesa's software
# renderer, so the figures compare builds on one machine, not machines.
#
#   bench/cpu_use.sh [SKYLIFT] [SECONDS] [WxH]   (default build/release/app/skylift, 10 s a
#                                                state, 1280x720; a small window shows the cap
#                                                where software rendering is fast enough)
set -euo pipefail
cd "$(dirname "$0")/.."

skylift=${1:-build/release/app/skylift}
seconds=${2:-10}
resolution=${3:-1280x720}
settle=4
for tool in Xvfb xdotool awk; do
    command -v "$tool" >/dev/null || { echo "cpu_use.sh needs $tool (scripts/install-deps)" >&2; exit 1; }
done
[ -x "$skylift" ] || { echo "no game at $skylift (build the release preset first)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of Xvfb's own choosing (never a fixed one), read back through a pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$work/display"
export DISPLAY=":$number"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME SETUP ARGS...: starts the game, waits until its first scene is loaded and
# `settle` seconds more, runs SETUP (a shell function, or "true"), then reads the process's CPU
# time over `seconds` of wall time.
measure() {
    local name=$1 setup=$2
    shift 2
    local log="$work/$name.log" started
    started=$(date +%s.%N)
    "$skylift" --data-dir "$work/data-$name" --ads none --resolution "$resolution" --log "$log" "$@" \
        >"$work/$name.out" 2>&1 &
    local pid=$!
    for _ in $(seq 600); do
        grep -q 'loaded scene' "$log" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep "$settle"
    "$setup"
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "$name: the game ended early:" >&2
        cat "$work/$name.out" >&2
        return 1
    fi
    local c0 w0 c1 w1
    c0=$(cpu_ticks "$pid")
    w0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ticks "$pid")
    w1=$(date +%s.%N)
    kill -TERM "$pid"
    wait "$pid" || true
    if [ "$setup" = unfocus ] && ! grep -q 'window lost focus' "$log"; then
        echo "$name: the window never lost the focus" >&2
        return 1
    fi
    # The frame rate over the whole run, start-up included.
    local frames
    frames=$(sed -n 's/.*stopped by signal 15 after \([0-9]*\) frames.*/\1/p' "$log")
    awk -v name="$name" -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v w0="$w0" -v w1="$w1" \
        -v frames="${frames:-0}" -v started="$started" \
        'BEGIN { printf "%-26s %5.2f CPU s per s  %6.1f frames per s\n", name, c / hz / (w1 - w0), frames / (w1 - started) }'
}

# The window loses the keyboard focus (and the game scene pauses itself): the pointer leaves it
# and the focus goes back to X's "pointer root" (window 1), so to nothing of the game's.
unfocus() {
    xdotool mousemove 0 0
    xdotool windowfocus 1 2>/dev/null || true
}
# The window keeps the focus that SDL gave it when it opened.
focus() { true; }

printf '30 press GoButton\n31 release GoButton\n' >"$work/go.txt"

echo "CPU use of $skylift ($seconds s a state, $resolution, Xvfb $DISPLAY, Mesa software rendering):"
measure "main menu" focus
measure "in flight (autopilot)" focus --autopilot --level 1
measure "paused, unfocused" unfocus --level 1 --input "$work/go.txt"
