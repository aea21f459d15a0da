# The headless campaign flown by the autopilot: speed against real time, instructions per frame.
# Without a readable instruction counter, callgrind gives the figure: the instructions of the
# whole campaign less those of a one-frame run (start-up), over the campaign's frames:
#   valgrind --tool=callgrind --callgrind-out-file=/dev/null build/release/app/skylift --headless --campaign --seed 1
#   valgrind --tool=callgrind --callgrind-out-file=/dev/null build/release/app/skylift --headless --campaign --seed 1 --frames 1
sky_bench(bench_autopilot autopilot_bench.cpp LINKS game)
