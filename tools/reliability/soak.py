#!/usr/bin/env python3
"""Soak: plays the game headless for many game-hours with random taps and reports its memory.

    tools/reliability/soak.py [--hours 24] [--seed 7] [--binary build/wrenchworks] [--keep DIR]

A script of random taps over the whole canvas (one every 1 to 4 s of game time), an Escape now and then
to close what the taps opened, and a snapshot every game-hour is generated from the seed and run with
--headless. The resident set size (VmRSS) is sampled every few seconds of wall time; the report gives it
at start (the first sample after the first game-minute), at the end, and the largest, plus the exit code,
whether the save file reads back as JSON and the money and level of the last snapshot. Exit code 1 when
the run failed, the save is unreadable, or memory grew by more than --max-growth-mb between the first and
the last game-hour's samples.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hours", type=float, default=24.0)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--binary", default=os.path.join(root, "build", "wrenchworks"))
    ap.add_argument("--keep", help="folder for the data, script and snapshots (default: a temporary one)")
    ap.add_argument("--max-growth-mb", type=float, default=64.0)
    a = ap.parse_args()

    work = a.keep or tempfile.mkdtemp(prefix="ww-soak-")
    os.makedirs(work, exist_ok=True)
    rng = random.Random(a.seed)
    total = a.hours * 3600.0
    lines, t, next_snap, hour = [], 0.0, 3600.0, 0
    while t < total:
        step = rng.uniform(1.0, 4.0)
        lines.append(f"wait {step:.2f}s")
        t += step
        r = rng.random()
        if r < 0.08:
            lines.append("key escape")
        else:
            lines.append(f"tap-at {rng.uniform(0, 720):.0f} {rng.uniform(0, 1280):.0f}")
        if t >= next_snap:
            hour += 1
            lines.append(f"snapshot {work}/hour{hour:03d}.json")
            next_snap += 3600.0
    lines.append(f"snapshot {work}/last.json")
    lines.append("quit")
    script = os.path.join(work, "soak.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    cmd = [a.binary, "--headless", "--seed", str(a.seed), "--data-dir", os.path.join(work, "data"),
           "--script", script]
    started = time.time()
    log = open(os.path.join(work, "run.log"), "w")
    p = subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, env=env)
    samples = []  # (wall seconds, rss kB, snapshots so far)
    while p.poll() is None:
        kb = rss_kb(p.pid)
        if kb:
            snaps = len([n for n in os.listdir(work) if n.startswith("hour")])
            samples.append((time.time() - started, kb, snaps))
        time.sleep(0.5)
    rc = p.returncode
    log.close()

    save_ok = False
    try:
        with open(os.path.join(work, "data", "info")) as f:
            json.load(f)
        save_ok = True
    except (OSError, ValueError):
        pass
    last = {}
    try:
        with open(os.path.join(work, "last.json")) as f:
            last = json.load(f).get("game", {})
    except (OSError, ValueError):
        pass

    later = [s for s in samples if s[2] >= 1] or samples
    first_kb = later[0][1] if later else 0
    end_kb = samples[-1][1] if samples else 0
    peak_kb = max((s[1] for s in samples), default=0)
    growth_mb = (end_kb - first_kb) / 1024.0
    print(f"soak: {a.hours:g} game-hours, seed {a.seed}, {len(lines)} script lines, "
          f"{time.time() - started:.0f} s of wall time, exit code {rc}")
    print(f"soak: RSS at start {first_kb / 1024:.1f} MB (after the first game-hour), at end {end_kb / 1024:.1f} MB, "
          f"peak {peak_kb / 1024:.1f} MB, growth {growth_mb:+.1f} MB")
    by_hour = {}
    for _, kb, snaps in samples:
        by_hour.setdefault(snaps, kb)
    print("soak: RSS (MB) as each game-hour began: " +
          " ".join(f"{h}:{kb / 1024:.0f}" for h, kb in sorted(by_hour.items()) if h % 4 == 0 or h == 1))
    print(f"soak: save readable: {save_ok}; last snapshot: level {last.get('currentLevel')}, "
          f"money {str(last.get('currentMoney'))[:24]}, diamonds {last.get('currentDiamond')}")
    print(f"soak: files in {work}")
    failed = rc != 0 or not save_ok or growth_mb > a.max_growth_mb
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
