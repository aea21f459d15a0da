#!/usr/bin/env python3
"""Installs the build into a temporary prefix, checks what a desktop expects to find there and
runs the installed game headless from another folder, before and after moving the prefix."""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def game_environment(data_dir):
    env = {k: v for k, v in os.environ.items() if k != "SKYLIFT_ASSET_DIR"}
    env["SKYLIFT_DATA_DIR"] = data_dir
    env["XDG_STATE_HOME"] = os.path.join(data_dir, "state")
    env["SDL_AUDIODRIVER"] = "dummy"
    return env


def run_installed_game(prefix, work, label):
    """The installed binary, started from a folder that has nothing of the build in it."""
    binary = os.path.join(prefix, "bin", "skylift")
    cwd = tempfile.mkdtemp(dir=work)
    log = os.path.join(cwd, "run.log")
    r = run([binary, "--headless", "--frames", "3", "--log", log], cwd=cwd,
            env=game_environment(os.path.join(cwd, "data")))
    text = open(log, encoding="utf-8").read() if os.path.exists(log) else ""
    check(r.returncode == 0, f"{label}: the installed game exited with {r.returncode}:\n{r.stdout}{r.stderr}")
    expected = os.path.join(prefix, "share", "skylift")
    check(f'content from "{expected}"' in text, f"{label}: the game did not take its content from {expected}:\n{text}")
    check('loaded scene "MainMenu"' in text, f"{label}: the main menu did not load:\n{text}")
    # In a window (SDL's offscreen driver) it draws its texts with the font it installed.
    env = game_environment(os.path.join(cwd, "data"))
    env.update(SDL_VIDEODRIVER="offscreen", ASAN_OPTIONS="detect_leaks=0")
    r = run([binary, "--frames", "3"], cwd=cwd, env=env)
    check(r.returncode == 0, f"{label}: the installed game did not open its window:\n{r.stdout}{r.stderr}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    a = parser.parse_args()

    work = tempfile.mkdtemp(prefix="skylift-install-")
    try:
        prefix = os.path.join(work, "prefix with space")
        r = run([a.cmake, "--install", a.build, "--prefix", prefix])
        if not check(r.returncode == 0, f"cmake --install failed:\n{r.stdout}{r.stderr}"):
            return report()

        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", a.app_id + ".desktop")
        metainfo = os.path.join(share, "metainfo", a.app_id + ".metainfo.xml")
        manual = os.path.join(share, "man", "man6", "skylift.6")
        for path in [os.path.join(prefix, "bin", "skylift"), desktop, metainfo, manual,
                     os.path.join(share, "skylift", "scenes", "MainMenu.json"),
                     os.path.join(share, "skylift", "scenes", "Game.json"),
                     os.path.join(share, "skylift", "fonts", "DejaVuSans.ttf"),
                     os.path.join(share, "skylift", "fonts", "LICENSE-DejaVu.txt"),
                     os.path.join(share, "doc", "skylift", "LICENSE"),
                     os.path.join(share, "doc", "skylift", "THIRD-PARTY.md"),
                     os.path.join(share, "icons", "hicolor", "scalable", "apps", a.app_id + ".svg")]:
            check(os.path.isfile(path), f"not installed: {path}")
        check(not os.path.exists(os.path.join(share, "skylift", "scenes", "Demo.json")),
              "the engine's demo scene was installed with the game")

        for size in ICON_SIZES:
            icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", a.app_id + ".png")
            if check(os.path.isfile(icon), f"no {size}x{size} icon"):
                check(png_size(icon) == (size, size), f"{icon} is {png_size(icon)}, not {size}x{size}")
        svg = os.path.join(share, "icons", "hicolor", "scalable", "apps", a.app_id + ".svg")
        if os.path.isfile(svg):
            ElementTree.parse(svg)

        if os.path.isfile(desktop):
            entry = desktop_entry(desktop)
            binary = os.path.join(prefix, "bin", "skylift")
            check(entry.get("Exec") == f'"{binary}"', f"Exec does not start the installed binary: {entry.get('Exec')}")
            check(entry.get("TryExec") == binary, f"TryExec is {entry.get('TryExec')}")
            check(entry.get("Icon") == a.app_id, f"Icon is {entry.get('Icon')}")
            # The validators are part of the test packages (scripts/install-deps): a run without them fails.
            if check(shutil.which("desktop-file-validate"), "desktop-file-validate is not installed"):
                r = run(["desktop-file-validate", desktop])
                check(r.returncode == 0 and not r.stdout.strip(), f"desktop-file-validate:\n{r.stdout}{r.stderr}")
        if os.path.isfile(metainfo):
            root = ElementTree.parse(metainfo).getroot()
            check(root.findtext("id") == a.app_id, "the metainfo's id is not the app id")
            check(root.findtext("launchable") == a.app_id + ".desktop", "the metainfo launches another entry")
            check(root.find("releases/release").get("version") == a.version, "the metainfo names another version")
            check(root.findtext("project_license") == "MIT AND Bitstream-Vera", "the metainfo names another license")
            check({u.get("type") for u in root.findall("url")} >= {"homepage", "bugtracker"},
                  "the metainfo has no home page or bug tracker")
            check(root.find("content_rating/content_attribute[@id='money-advertising']") is not None,
                  "the content rating does not say that the game shows ads")
            # Every screenshot it names is a picture of the game kept in dist/screenshots/.
            images = [i.text for i in root.findall("screenshots/screenshot/image")]
            check(len(images) >= 3, f"the metainfo names {len(images)} screenshots")
            for image in images:
                local = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "screenshots",
                                     os.path.basename(image))
                check(png_size(local) == (1280, 720), f"{image}: no 1280x720 picture at {local}")
            if check(shutil.which("appstreamcli"), "appstreamcli is not installed"):
                r = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", metainfo])
                notes = [line for line in r.stdout.splitlines() if re.match(r"[EWIP]: ", line)]
                check(r.returncode == 0 and not notes, f"appstreamcli validate --pedantic:\n{r.stdout}{r.stderr}")

        binary = os.path.join(prefix, "bin", "skylift")
        r = run([binary, "--version"])
        check(re.match(rf"skylift {re.escape(a.version)} \(commit [^)]+\)\n$", r.stdout) is not None,
              f"--version printed {r.stdout!r}")
        if os.path.isfile(manual):
            page = open(manual, encoding="utf-8").read()
            check(os.path.join(share, "skylift") in page, "the manual does not name the installed content folder")
            options = set(re.findall(r"--[a-z][a-z-]*", run([binary, "--help"]).stdout))
            check(len(options) > 10, f"--help lists only {sorted(options)}")
            for option in sorted(options):
                check(option.replace("-", r"\-") in page, f"the manual does not document {option}")
            if shutil.which("man"):
                r = run(["man", "--warnings", "-l", manual], env=dict(os.environ, MANWIDTH="80"))
                check(r.returncode == 0 and not r.stderr.strip(), f"man warns about the manual:\n{r.stderr}")

        run_installed_game(prefix, work, "installed")
        # Nothing in the binary names its prefix: the whole tree may move.
        moved = os.path.join(work, "moved")
        os.rename(prefix, moved)
        run_installed_game(moved, work, "moved")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report()


def report():
    for f in failures:
        print("FAIL:", f)
    print("install test:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
