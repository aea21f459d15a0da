#!/usr/bin/env python3
"""Plays the whole campaign headless with the autopilot and checks its report: one line per
level whose file exists, in order, every one "won, 3 stars" with its objective in view (near
and ahead, clear of the HUD) in at least 85 % of the frames, then the summary, and exit code 0;
and that each level's objective line on the HUD went through the steps of its mission in order
(the log's "objective:" lines). Prints the report with the wall time and how much faster than
real time it ran. With a DEVICE (touch, keyboard or controller) the autopilot plays through that
one device only.

  campaign_check.py SKYLIFT ASSET_DIR [DEVICE]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The least share of frames (per cent) in which a level's objective, near and ahead, is in view.
IN_VIEW = 85

# The steps every won run of a mission type passes, in order (indices into a level's "steps";
# the first set flag decides the type). A chase flown right never falls behind, and a police
# chase flown right is never far from the car.
STEPS_PASSED = [("checkPointLevel", [0, 1]), ("chaseLevel", [0]), ("policeChase", [1]),
                ("shipParking", [0, 1]), ("isTankChase", [0, 1]), ("rescueMission", [0, 1, 2, 3]),
                ("waterTank", [0, 1, 2]), ("saveContainers", [0, 1, 2]), ("oxygenTanks", [0, 1, 2])]


def objective_problems(assets, log_lines):
    """What is wrong with the objective lines each level showed, level by level."""
    shown, problems = {}, []
    lines = []
    for line in log_lines:
        if m := re.match(r"\[info\] objective: (.*?)(?: \(\d+/\d+\))?$", line):
            lines.append(m.group(1))
        elif m := re.match(r"\[info\] level (\d+): ", line):
            shown[int(m.group(1))] = lines
            lines = []
    for n, seen in sorted(shown.items()):
        with open(os.path.join(assets, "levels", f"level_{n}.json")) as f:
            handler = next(c for c in json.load(f)["components"] if c["type"] == "LevelHandler")
        steps = handler.get("steps", [])
        passed = next((want for flag, want in STEPS_PASSED if handler.get(flag)), [])
        order = [steps.index(line) for line in seen if line in steps]
        # The steps passed, as a subsequence of what was shown.
        it = iter(order)
        if not all(any(i == step for i in it) for step in passed):
            problems.append(f"level {n}: objective lines {seen} do not go through steps {passed} of {steps}")
        if any(line not in steps for line in seen):
            problems.append(f"level {n}: objective lines not among its steps: {seen}")
    return problems


def main():
    skylift, assets = sys.argv[1], sys.argv[2]
    device = ["--pilot-device", sys.argv[3]] if len(sys.argv) > 3 else []
    levels = sorted(int(m.group(1)) for name in os.listdir(os.path.join(assets, "levels"))
                    if (m := re.fullmatch(r"level_(\d+)\.json", name)))
    # Every level the game scene's level list names must be there to be played.
    listed = len(re.search(r'"_levelPrefabs": \[([^\]]*)\]',
                           open(os.path.join(assets, "scenes", "Game.json")).read()).group(1).split(","))
    missing = sorted(set(range(listed)) - set(levels))
    # The information lines on stderr ("ran N frames"); the run's own log kept out of $HOME, and
    # the objective lines read from a log of this run.
    state = tempfile.mkdtemp(prefix="skylift-campaign-")
    env = dict(os.environ, SKYLIFT_ASSET_DIR=assets, SDL_AUDIODRIVER="dummy", SKYLIFT_LOG="info",
               XDG_STATE_HOME=state)
    log = os.path.join(state, "campaign.log")
    started = time.monotonic()
    run = subprocess.run([skylift, "--headless", "--campaign", "--seed", "1", "--log", log] + device, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=900)
    wall = time.monotonic() - started
    with open(log, errors="replace") as f:
        log_lines = f.read().splitlines()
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
        m = re.fullmatch(r"level \d+: won, 3 stars, \d+\.\d s, in view (\d+)%", line)
        if not m:
            problems.append(f"not won with 3 stars (or no share in view): {line}")
        elif int(m.group(1)) < IN_VIEW:
            problems.append(f"objective in view less than {IN_VIEW} % of the time: {line}")
    if not lines or not lines[-1].startswith(f"campaign: {len(levels)} of {len(levels)} levels won with 3 stars"):
        problems.append("no summary of all levels won")
    problems += objective_problems(assets, log_lines)

    flown = sum(float(m.group(1)) for line in lines if (m := re.match(r"level \d+: won, \d stars, ([\d.]+) s", line)))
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
