#!/usr/bin/env python3
"""Start-up of the game to its first floor frame, against a bare SDL program, in one run.

The game runs with --startup-probe: it prints its CPU seconds (every thread), the monotonic clock and its
resident memory the moment the main scene's first frame is on screen, and quits. tools/bare_window.cpp
(built as build/bare_window) opens a 540x960 window and renderer the way the game does, presents once and
prints the same line. The two run in turn (game, bare, game, bare, ...) after a warm-up run of each, so
both see the same machine; every game run gets a fresh data folder (a new game, or the given save).
A window keeps its rasterised pictures in the data folder (sprite-cache/): each fresh folder gets the
cache the warm-up run left, as a player's second start finds it; --cold starts every run without it.

  tools/startup_vs_bare.py [--runs N] [--build DIR] [--full-floor] [--save FILE] [--software] [--cold]
                           [--bare-picture] [--compare DIR]

--bare-picture has the bare program draw one window-sized picture too (bare_window --picture): on a
renderer that draws in software (llvmpipe under Xvfb) the first textured frame is a large part of any
program's start, and this tells it apart from the game's own.

--compare DIR runs the game of another build folder (main's, say) in the same turns, each game going first
every other turn, with a picture cache of its own, and prints the pairwise ratios of this build's game to
that one.

Wall time is from just before the program is started to its line, CPU time is what the process itself
says (so the X server's share is in neither). Without a DISPLAY the script runs itself under xvfb-run, one
virtual screen for all runs. SDL_AUDIODRIVER defaults to "dummy": the mixer opens a device that plays to
nowhere, as a machine with sound has (the game opens it once its floor's first frame is on screen).
Prints medians, the medians of the pairwise ratios and min-max.
"""
import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent

# A built-up station in the game's save format: every stage at level 3, the top car frequency.
FULL_FLOOR_SAVE = (
    '{"senceLevel":1,"currentExp":"0","currentLevel":1,"currenPriceLevel":1,"speedLevel":1,"equipLevel":72,'
    '"lineUpCount":4,"EquipConut":72,"currentMoney":"0","currentDiamond":100,"CarLevelInfo":{"0":1,"1":1,'
    '"2":1,"3":1,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0},"queueUpLevel":5,"car_frequencyLevel":20,'
    '"gifts_extra_priceLevel":1,"store_speed_extraLevel":1,"wc_speed_extraLevel":1,"managerLevel":1,'
    '"isFirstLoad":1,"TodayIsRolling":"","isPraised":false,"MachineLevels":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,'
    '3,3,3,3,3,3,3,3,3,3],"lastQuitTime":1797933600,"LastFetchFreeDiamondTime":0,"guildIndex":0}'
)


def parse_line(out, what):
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == what:
            return {k: float(v) for k, v in (p.split("=", 1) for p in parts[1:])}
    return None


def run_once(cmd, whats, env):
    """The figures of each named line, from just before the start."""
    start = time.monotonic()
    done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          timeout=120)
    figures = []
    for what in whats:
        got = parse_line(done.stdout, what)
        if got is None:
            raise SystemExit(f"no '{what}' line from {' '.join(cmd)} (exit {done.returncode})")
        figures.append({"cpu": got["cpu_s"], "wall": got["monotonic_s"] - start, "rss": got["rss_kib"] / 1024.0})
    return figures


CACHE_FOLDER = "sprite-cache"


def game_once(game, save, software, env, cache=None, keep=None):
    """One start in a fresh data folder, with a copy of the picture cache `cache` when given; the folder's
    cache is copied to `keep` afterwards when given."""
    data = tempfile.mkdtemp(prefix="ww-startup-")
    try:
        if save is not None:
            pathlib.Path(data, "info").write_text(save)
        if cache is not None and os.path.isdir(cache):
            shutil.copytree(cache, os.path.join(data, CACHE_FOLDER))
        cmd = [game, "--window", "540x960", "--data-dir", data, "--startup-probe"]
        if software:
            cmd += ["--screenshot", os.path.join(data, "shot.png")]  # the game then draws in software
        figures = run_once(cmd, ["first-splash-frame", "first-floor-frame"], env)
        if keep is not None and os.path.isdir(os.path.join(data, CACHE_FOLDER)):
            shutil.copytree(os.path.join(data, CACHE_FOLDER), keep)
        return figures
    finally:
        shutil.rmtree(data, ignore_errors=True)


def summary(name, runs):
    row = []
    for key, unit in (("cpu", "s"), ("wall", "s"), ("rss", "MiB")):
        values = [r[key] for r in runs]
        row.append(f"{key} {statistics.median(values):.3f} {unit} ({min(values):.3f}-{max(values):.3f})")
    print(f"{name:7}" + ", ".join(row))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--build", default=str(ROOT / "build"), help="folder with wrenchworks and bare_window")
    ap.add_argument("--full-floor", action="store_true", help="start from a built-up station")
    ap.add_argument("--save", help="start from this save file instead")
    ap.add_argument("--software", action="store_true", help="both on SDL's software renderer")
    ap.add_argument("--cold", action="store_true", help="every start without the picture cache (a first start)")
    ap.add_argument("--bare-picture", action="store_true", help="the bare program draws a picture too")
    ap.add_argument("--compare", help="also run this build folder's game in the same turns")
    args = ap.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        if not shutil.which("xvfb-run"):
            raise SystemExit("no display and no xvfb-run (Debian: xvfb)")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 720x1280x24", sys.executable, __file__] + sys.argv[1:]
        sys.exit(subprocess.call(cmd))

    game = os.path.join(args.build, "wrenchworks")
    bare = os.path.join(args.build, "bare_window")
    other = os.path.join(args.compare, "wrenchworks") if args.compare else None
    for exe in (game, bare) + ((other,) if other else ()):
        if not os.access(exe, os.X_OK):
            raise SystemExit(f"{exe} is missing: ninja -C {args.build} wrenchworks bare_window")
    save = None
    if args.save:
        save = pathlib.Path(args.save).read_text()
    elif args.full_floor:
        save = FULL_FLOOR_SAVE
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    bare_cmd = [bare] + (["--software"] if args.software else []) + (["--picture"] if args.bare_picture else [])

    scratch = tempfile.mkdtemp(prefix="ww-startup-cache-")
    cache = None if args.cold else os.path.join(scratch, CACHE_FOLDER)
    other_cache = None if args.cold else os.path.join(scratch, "other-" + CACHE_FOLDER)
    # Warm-up: files in the page cache, and the pictures cached, as on a second start.
    game_once(game, save, args.software, env, keep=cache)
    if other:
        game_once(other, save, args.software, env, keep=other_cache)
    run_once(bare_cmd, ["first-frame"], env)
    splashes, games, bares, others, other_splashes = [], [], [], [], []
    def this_game():
        splash, floor = game_once(game, save, args.software, env, cache=cache)
        splashes.append(splash)
        games.append(floor)

    def other_game():
        splash, floor = game_once(other, save, args.software, env, cache=other_cache)
        other_splashes.append(splash)
        others.append(floor)

    for turn in range(args.runs):
        # With --compare the two games take turns at going first (this, bare, other; then other, bare,
        # this): a run's place in the turn shifts its figures by a few percent, which would otherwise all
        # fall on one side of the ratio.
        first, last = (other_game, this_game) if other and turn % 2 else (this_game, other_game)
        first()
        bares.append(run_once(bare_cmd, ["first-frame"], env)[0])
        if other:
            last()

    shutil.rmtree(scratch, ignore_errors=True)
    print(f"start-up to the first floor frame, {args.runs} pairs, "
          f"{'full floor' if save else 'new game'}, {'no' if args.cold else 'warm'} picture cache, "
          f"audio driver {env['SDL_AUDIODRIVER']}, "
          f"{'software' if args.software else 'default'} renderer, "
          f"{'bare draws a picture' if args.bare_picture else 'bare clears'}, display {env.get('DISPLAY')}")
    summary("splash", splashes)
    summary("floor", games)
    summary("bare", bares)
    if other:
        summary("other", others)
    for name, runs in (("floor", games), ("splash", splashes)):
        for key in ("cpu", "wall"):
            ratios = [g[key] / b[key] for g, b in zip(runs, bares) if b[key] > 0]
            print(f"{name}/bare {key} {statistics.median(ratios):.2f}x ({min(ratios):.2f}-{max(ratios):.2f})")
    if other:
        for key in ("cpu", "wall"):
            ratios = [o[key] / b[key] for o, b in zip(others, bares) if b[key] > 0]
            print(f"other floor/bare {key} {statistics.median(ratios):.2f}x ({min(ratios):.2f}-{max(ratios):.2f})")
        for name, mine, theirs in (("floor", games, others), ("splash", splashes, other_splashes)):
            ratios = [g["cpu"] / o["cpu"] for g, o in zip(mine, theirs) if o["cpu"] > 0]
            print(f"{name} this/other cpu {statistics.median(ratios):.3f} ({min(ratios):.3f}-{max(ratios):.3f})")


if __name__ == "__main__":
    main()
