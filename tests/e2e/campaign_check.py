#!/usr/bin/env python3
"""Plays the whole campaign headless with the autopilot and checks its report: one line per
level whose file exists, in order, every one "won, 3 stars", then the summary, and exit code 0.
Prints the report with the wall time and how much faster than real time it ran.

  campaign_check.py SKYLIFT ASSET_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    skylift, assets = sys.argv[1], sys.argv[2]
    levels = sorted(int(m.group(1)) for name in os.listdir(os.path.join(assets, "levels"))
                    if (m := re.fullmatch(r"level_(\d+)\.json", name)))
    # Every level the game scene's level list names must be there to be played.
    listed = len(re.search(r'"_levelPrefabs": \[([^\]]*)\]',
                           open(os.path.join(assets, "scenes", "Game.json")).read()).group(1).split(","))
    missing = sorted(set(range(listed)) - set(levels))
    # The information lines on stderr ("ran N frames"); the run's own log kept out of $HOME.
    state = tempfile.mkdtemp(prefix="skylift-campaign-")
    env = dict(os.environ, SKYLIFT_ASSET_DIR=assets, SDL_AUDIODRIVER="dummy", SKYLIFT_LOG="info",
               XDG_STATE_HOME=state)
    started = time.monotonic()
    run = subprocess.run([skylift, "--headless", "--campaign", "--seed", "1"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900)
    wall = time.monotonic() - started
    shutil.rmtree(state, ignore_errors=True)
    lines = run.stdout.splitlines()
    print("\n".join(lines))

    problems = []
    if missing:
        problems.append(f"levels without a file: {missing}")
    if run.returncode != 0:
        problems.append(f"exit code {run.returncode}")
    played = [int(m.group(1)) for line in lines if (m := re.match(r"level (\d+): ", line))]
    if played != levels:
        problems.append(f"levels played {played}, levels there are {levels}")
    for line in lines[:-1]:
        if not re.fullmatch(r"level \d+: won, 3 stars, \d+\.\d s", line):
            problems.append(f"not won with 3 stars: {line}")
    if not lines or not lines[-1].startswith(f"campaign: {len(levels)} of {len(levels)} levels won with 3 stars"):
        problems.append("no summary of all levels won")

    flown = sum(float(m.group(1)) for line in lines if (m := re.match(r"level \d+: .*, ([\d.]+) s$", line)))
    frames = re.search(r"ran (\d+) frames", run.stderr)
    if frames:
        game = int(frames.group(1)) / 60
        print(f"{game:.0f} s of game time in {wall:.2f} s: {game / wall:.0f} times faster than real time "
              f"({flown:.0f} s in levels)")
    for p in problems:
        print("FAIL:", p)
    if problems:
        print(run.stderr[-4000:], file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
