#!/usr/bin/env python3
"""Replays the committed input scripts in tests/replay/ and checks each run's end state against
the hash recorded in tests/replay/hashes.json, so that a change which moves the simulation
(the flight model, physics, a level's objects, the mission rules) does not go unnoticed.

    tools/replay.py                      replay every script, compare with the recorded hashes
    tools/replay.py --only NAME ...      only these replays
    tools/replay.py --record             after an intended change: replay the scripts as they
                                         are and record their end states afresh
    tools/replay.py --record --fly       fly the scripts afresh first: the autopilot plays each
                                         one through the keyboard and the game writes what it
                                         pressed (--record-input); for when the old scripts no
                                         longer play their levels
    --skylift PATH                       the game to run (default: build/release, else build/asan)
    --hashes FILE                        the recorded end states (default tests/replay/hashes.json)

Every replay runs headless with --fixed-dt 1/60 --seed 1 and an empty settings folder, plays
its script for the recorded number of frames and writes its end state (--end-state): the frame,
the level and its outcome, the helicopter's pose in centimetres and tenths of a degree, the
fuel, the mission's step and counters, every level's stars and the coins. The hash is the
first 16 hex digits of that text's SHA-256. The release and the sanitizer builds reach the same
state bit for bit, so the hashes hold in both (the test run checks them in both).

Exit code 0 when every replay matched (or was recorded), 1 otherwise, 2 for a bad command line.
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = os.path.join(ROOT, "tests", "replay")
HASHES = os.path.join(FOLDER, "hashes.json")
FRAME_TIME = "0.016666666666666666"  # 1/60 s, written so that it reads back as exactly 1.0 / 60
SEED = "1"

# Each replay: its name (the script is tests/replay/NAME.txt), how the run starts, how the
# autopilot flies it when the script is written afresh, and what it covers.
REPLAYS = [
    ("first_minutes", ["--scene", "Game"], ["--campaign", "--frames", "14400"],
     "a first run's first four minutes: the tutorial, level 1, the start of level 2"),
    ("checkpoints", ["--level", "10"], ["--autopilot"], "rings in the storm"),
    ("rescue", ["--level", "2"], ["--autopilot"], "two people off the roofs"),
    ("fire", ["--level", "3"], ["--autopilot"], "the tank filled at the lake, the house fire"),
    ("containers", ["--level", "4"], ["--autopilot"], "containers onto the drop pads"),
    ("chase", ["--level", "5"], ["--autopilot"], "the car chase"),
    ("ship", ["--level", "6"], ["--autopilot"], "landing on the sailing ship"),
    ("oxygen", ["--level", "7"], ["--autopilot"], "the oxygen cylinders"),
    ("police_chase", ["--level", "8"], ["--autopilot"], "the police chase"),
    ("tank", ["--level", "9"], ["--autopilot"], "the tank on the apron"),
]

RE_RECORD = ("If the change is meant to move the simulation, record the new end states with\n"
             "    tools/replay.py --record          (the scripts as they are)\n"
             "    tools/replay.py --record --fly    (scripts flown afresh, when the old ones no longer\n"
             "                                       play their levels)\n"
             "and commit tests/replay/ with the change.")


def default_skylift():
    for preset in ("release", "asan"):
        path = os.path.join(ROOT, "build", preset, "app", "skylift")
        if os.access(path, os.X_OK):
            return path
    return None


def state_hash(text):
    return hashlib.sha256(text.encode()).hexdigest()[:16]


def run(skylift, args, work):
    """Runs the game headless in a fresh settings folder; returns (exit code, end state, output)."""
    data = tempfile.mkdtemp(prefix="data_", dir=work)
    state = os.path.join(work, "state.txt")
    if os.path.exists(state):
        os.remove(state)
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "logs"), SDL_AUDIODRIVER="dummy")
    env.pop("SKYLIFT_LOG", None)
    command = [skylift, "--headless", "--fixed-dt", FRAME_TIME, "--seed", SEED, "--data-dir", data,
               "--end-state", state] + args
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    text = open(state).read() if os.path.exists(state) else ""
    shutil.rmtree(data, ignore_errors=True)
    return done.returncode, text, done.stdout


def frames_of(script):
    """The frame count a recorded script names in its last comment ("# N frames")."""
    for line in reversed(open(script).read().splitlines()):
        parts = line.split()
        if len(parts) == 3 and parts[0] == "#" and parts[2] == "frames" and parts[1].isdigit():
            return int(parts[1])
    return None


def fly(skylift, name, start, pilot, work):
    """The autopilot plays the replay through the keyboard; the game writes the script. The
    script replayed must end where the flight ended. Returns (frames, error)."""
    script = os.path.join(FOLDER, name + ".txt")
    code, flown, output = run(skylift, start + pilot + ["--pilot-device", "keyboard", "--record-input", script],
                              work)
    frames = frames_of(script) if os.path.exists(script) else None
    campaign = "--campaign" in pilot
    # A level is flown to its win with three stars; the campaign's first minutes end on the frame limit.
    if frames is None or (code != 0 and not campaign):
        return None, f"the autopilot did not fly {name} (exit code {code}):\n{output}"
    code, replayed, output = run(skylift, start + ["--input", script, "--frames", str(frames)], work)
    if code != 0 or replayed != flown:
        return None, (f"the script written for {name} does not replay its flight (exit code {code});\n"
                      f"flown:\n{flown}\nreplayed:\n{replayed}{output}")
    return frames, None


def differences(recorded, now):
    old, new = recorded.splitlines(), now.splitlines()
    lines = []
    for i in range(max(len(old), len(new))):
        a = old[i] if i < len(old) else ""
        b = new[i] if i < len(new) else ""
        if a != b:
            lines.append(f"  recorded: {a}\n  now:      {b}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--skylift", help="the game binary")
    parser.add_argument("--record", action="store_true", help="record the end states afresh")
    parser.add_argument("--fly", action="store_true", help="with --record: fly the scripts afresh first")
    parser.add_argument("--only", nargs="+", metavar="NAME", help="only these replays")
    parser.add_argument("--hashes", default=HASHES, help="the recorded end states")
    o = parser.parse_args()
    names = [r[0] for r in REPLAYS]
    if o.fly and not o.record:
        parser.error("--fly writes new scripts; it goes with --record")
    if o.only and any(n not in names for n in o.only):
        parser.error(f"replays are: {', '.join(names)}")
    skylift = o.skylift or default_skylift()
    if not skylift or not os.access(skylift, os.X_OK):
        parser.error("no game binary: build one (cmake --build --preset release) or name it with --skylift")

    recorded = json.load(open(o.hashes)) if os.path.exists(o.hashes) else {}
    failed = 0
    work = tempfile.mkdtemp(prefix="skylift_replay_")
    try:
        for name, start, pilot, what in REPLAYS:
            if o.only and name not in o.only:
                continue
            script = os.path.join(FOLDER, name + ".txt")
            if o.fly:
                frames, error = fly(skylift, name, start, pilot, work)
                if error:
                    print(f"replay {name}: {error}")
                    failed += 1
                    continue
            elif o.record:
                frames = frames_of(script)
            else:
                frames = recorded.get(name, {}).get("frames")
            if not os.path.exists(script) or frames is None:
                print(f"replay {name}: no script {os.path.relpath(script, ROOT)} or no recorded end state; "
                      "write one with tools/replay.py --record --fly --only " + name)
                failed += 1
                continue
            code, state, output = run(skylift, start + ["--input", script, "--frames", str(frames)], work)
            if code != 0 or not state:
                print(f"replay {name}: the run failed (exit code {code}):\n{output}")
                failed += 1
                continue
            got = state_hash(state)
            if o.record:
                recorded[name] = {"what": what, "frames": frames, "hash": got, "state": state.splitlines()}
                outcome = next((line for line in state.splitlines() if line.startswith("level ")), "")
                print(f"replay {name}: recorded {got} ({outcome})")
                if "--campaign" not in pilot and not outcome.endswith(" won"):
                    print(f"  the script no longer wins its level: fly it afresh with "
                          f"tools/replay.py --record --fly --only {name}")
                continue
            want = recorded[name]["hash"]
            if got == want:
                print(f"replay {name}: {got} as recorded")
                continue
            failed += 1
            print(f"replay {name}: the end state moved: hash {got}, {os.path.relpath(o.hashes, ROOT)} has {want}.\n"
                  f"What differs after {frames} frames of tests/replay/{name}.txt:\n"
                  f"{differences(chr(10).join(recorded[name]['state']) + chr(10), state)}\n{RE_RECORD}")
        if o.record:
            ordered = {name: recorded[name] for name in names if name in recorded}
            with open(o.hashes, "w") as f:
                json.dump(ordered, f, indent=2)
                f.write("\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
