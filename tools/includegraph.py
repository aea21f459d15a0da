#!/usr/bin/env python3
"""The include graph of game/ at folder level, and the check that keeps its floors.

    tools/includegraph.py            arrows between game/'s folders, with counts
    tools/includegraph.py --dot      the same graph in Graphviz DOT
    tools/includegraph.py --check    fails (exit 1) on an arrow against FLOORS below

An arrow A -> B counts the #include lines in A's files that name a header in B. Folders are
floors: a folder may include the folders on floors below its own, never one above and never a
neighbour on its own floor. A lower floor hears from a higher one only through the blackboards
(the headers in BLACKBOARDS), notices and events bound in content (see docs/architecture.md).
In --dot, an arrow up to a blackboard is dashed and one against the floors red.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# Lowest floor first; folders that share a floor do not include each other. A new folder in
# game/ gets its place here (and in docs/architecture.md).
FLOORS = [
    ["flow"],                           # progress, game-scene controller, levels
    ["helicopter"],                     # flight, controls, equipment, cameras, fuel, ratings
    ["missions", "effects", "demo"],    # mission objects, guide, cut scenes; scene effects
    ["hud"],                            # gameplay HUD, dialogs, tutorial
    ["view"],                           # the chase camera and the looks at the objective
    ["ads"],                            # banners, interstitials, rewarded video, house ads
    ["menu"],                           # main menu, hangar, options
    ["autopilot"],                      # flies the game as a player would
]

# The blackboards: published instances that any floor may reach (and so include), as the
# design has helicopter, mission, fuel and level components read and write them directly.
# GameManager and the level root's LevelHandler sit on the lowest floor anyway.
BLACKBOARDS = {
    "flow/GameManager.h",         # GameManager.instance, the game scene's blackboard
    "flow/LevelHandler.h",        # the level root's LevelHandler
    "hud/GamePlayUiManager.h",    # GamePlayUiManager.instance, the HUD's blackboard
    "menu/MainMenuUiManager.h",   # MainMenuUiManager.instance, the main menu's (advertising)
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def game_files(game_dir):
    for folder, dirs, files in os.walk(game_dir):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def folder_of(game_dir, path):
    rel = os.path.relpath(path, game_dir)
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else "."


def resolve(game_dir, including_file, spelled):
    """The file in game/ that an include names, or None when it names something else.

    Quoted includes are looked up beside the including file first, then from game/'s root,
    the way the compiler does with game/ on the include path."""
    for base in (os.path.dirname(including_file), game_dir):
        candidate = os.path.normpath(os.path.join(base, spelled))
        if os.path.isfile(candidate) and candidate.startswith(game_dir + os.sep):
            return candidate
    return None


def collect(game_dir):
    """{(from folder, to folder): [(file, line number, spelled include, names a blackboard), ...]}"""
    arrows = defaultdict(list)
    for path in game_files(game_dir):
        source = folder_of(game_dir, path)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(game_dir, path, match.group(1))
                if target is None:
                    continue
                target_folder = folder_of(game_dir, target)
                if target_folder != source:
                    arrows[(source, target_folder)].append(
                        (path, number, match.group(1), is_blackboard(game_dir, target)))
    return arrows


def floor_index():
    return {folder: i for i, floor in enumerate(FLOORS) for folder in floor}


def is_blackboard(game_dir, path):
    return os.path.relpath(path, game_dir).replace(os.sep, "/") in BLACKBOARDS


def against_floors(source, target):
    """Why an arrow breaks the floors, or None when it points down."""
    floors = floor_index()
    if source not in floors or target not in floors:
        return "folder without a floor (add it to FLOORS in tools/includegraph.py)"
    if floors[target] > floors[source]:
        return "reaches up a floor"
    if floors[target] == floors[source]:
        return "reaches a neighbour on its own floor"
    return None


def violations(arrows):
    bad = []
    for (source, target), uses in sorted(arrows.items()):
        why = against_floors(source, target)
        plain = [use for use in uses if not use[3]]
        if why and plain:
            bad.append((source, target, plain, why))
    return bad


def print_arrows(arrows):
    total = 0
    for (source, target), uses in sorted(arrows.items()):
        note = ""
        if against_floors(source, target):
            boards = sum(1 for use in uses if use[3])
            parts = [f"{boards} to a blackboard"] if boards else []
            if boards < len(uses):
                parts.append(f"{len(uses) - boards} against the floors")
            floors = floor_index()
            way = "up" if floors.get(target, -1) > floors.get(source, -1) else "across"
            note = f"   {way}: " + ", ".join(parts)
        print(f"{source:>10} -> {target:<10} {len(uses):4}{note}")
        total += len(uses)
    def listed(pairs):
        return f"{len(pairs)} two-way" + (": " + ", ".join(a + "<->" + b for a, b in pairs) if pairs else "")

    pairs = sorted({tuple(sorted(k)) for k in arrows if (k[1], k[0]) in arrows})
    plain = {k for k, uses in arrows.items() if any(not use[3] for use in uses)}
    plain_pairs = sorted({tuple(sorted(k)) for k in plain if (k[1], k[0]) in plain})
    print(f"{total} include arrows between {len(arrows)} folder pairs; {listed(pairs)}; "
          f"not counting the blackboards, {listed(plain_pairs)}")


def print_dot(arrows):
    print("digraph game {")
    print("  rankdir=BT; node [shape=box];")
    for i, floor in enumerate(FLOORS):
        names = " ".join('"' + folder + '"' for folder in floor)
        print(f"  {{ rank=same; {names} }}  // floor {i}")
    for (source, target), uses in sorted(arrows.items()):
        style = ""
        if against_floors(source, target):
            style = " style=dashed" if all(use[3] for use in uses) else " color=red"
        print(f'  "{source}" -> "{target}" [label={len(uses)}{style}];')
    print("}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(here, "..", "game"), help="the game/ folder")
    parser.add_argument("--dot", action="store_true", help="print Graphviz DOT")
    parser.add_argument("--check", action="store_true", help="fail on an arrow against the floors")
    args = parser.parse_args()

    game_dir = os.path.normpath(os.path.abspath(args.game))
    arrows = collect(game_dir)
    if args.dot:
        print_dot(arrows)
    elif not args.check:
        print_arrows(arrows)
    if args.check:
        bad = violations(arrows)
        for source, target, uses, why in bad:
            print(f"{source} -> {target}: {why}:", file=sys.stderr)
            for path, number, spelled, _ in uses:
                print(f"  {os.path.relpath(path, os.path.dirname(game_dir))}:{number}: #include \"{spelled}\"",
                      file=sys.stderr)
        if bad:
            print("Floors, lowest first: " + " < ".join("/".join(f) for f in FLOORS), file=sys.stderr)
            return 1
        up = sum(1 for (a, b), uses in arrows.items() if against_floors(a, b) for _ in uses)
        print(f"game/ keeps its floors: {sum(len(u) for u in arrows.values())} arrows, "
              f"{up} of them up to a blackboard, none against the floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
