#!/usr/bin/python3
"""Plays the real game headless as a player would and measures its pacing.

    tools/autoplay.py --policy bar --hours 1 --seed 1 --out /tmp/play
    tools/autoplay.py --policy full --hours 2 --seeds 1,2,3 --out /tmp/play

Two players, both starting from a new game past the first-run guide, with the guide's gift of 50 coins:
  bar   taps the three upgrade cards and the level button every second, and takes each level-up reward;
  full  does the same and, every ten seconds, opens the facility panel and taps every facility row, the
        manager and every car cell, then closes it.
Both close the rating prompt when it comes. The player is an automation script of the game (`tap?` lines: a button that is off does not buy), so it goes
through the real input path, tables, floor and windows. A snapshot every SAMPLE seconds is read back.

Printed per run: purchases in the first minute, the median gap between purchases over the first 15 minutes,
the first purchase, the longest wait for the next purchase, the share of samples in which each built line
has a car in a stage (after the first hour, or over the whole run when it is shorter), the levels at the end.
With matplotlib (Debian's python3-matplotlib; run this with /usr/bin/python3) it also writes
pacing_<policy>_seed<N>.png: levels, purchases a minute, busy lines and money over time.
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
GUIDE_FINISHED = 8
GUIDE_GIFT = 50
STAGES = ("Fixing", "Painting", "AddingParts")
LEVELS = ("currenPriceLevel", "speedLevel", "equipLevel", "queueUpLevel", "car_frequencyLevel",
          "gifts_extra_priceLevel", "wc_speed_extraLevel", "store_speed_extraLevel", "managerLevel")
BAR = ("priceButton", "customerSpeedButton", "numberOfGoodsButton")
PANEL = ("OilBtn", "TeamButton", "FrequencyButton", "Mineralwater", "Toilet", "Store", "ManagerBtn",
         "updateButton", "CarsBtn") + tuple(f"cellButton{i}" for i in range(8))


def run(binary, args, env):
    return subprocess.run([str(binary)] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)


def script(policy, seconds, sample, snaps):
    lines = []
    for s in range(seconds):
        lines += [f"tap? {b}" for b in BAR]
        lines += ["tap? levelBtn", "wait 0.6s", "tap? LeavelUpAlert/Panel/closeButton", "wait 0.4s"]
        # The rating prompt that follows some level rewards: a player closes it.
        lines += ["tap? highPraiseAlert/Panel/alertBg/closeButton"]
        if policy == "full" and s % 10 == 5:
            lines += ["tap? manButton", "wait 0.7s"] + [f"tap? {b}" for b in PANEL] + ["tap? CloseBtn",
                                                                                       "wait 0.7s"]
        if s % sample == sample - 1:
            lines.append(f"snapshot {snaps}/{s + 1:06d}.json")
    lines.append("quit")
    return "\n".join(lines) + "\n"


def level_sum(game):
    cars = sum(v for v in game.get("CarLevelInfo", {}).values()) if isinstance(game.get("CarLevelInfo"), dict) \
        else 0
    return sum(int(game.get(k, 0)) for k in LEVELS) + cars


def play(binary, policy, hours, seed, sample, out):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ="UTC")
    work = pathlib.Path(tempfile.mkdtemp(prefix="autoplay-"))
    try:
        data = work / "data"
        first = run(binary, ["--headless", "--frames", "10", "--seed", str(seed), "--data-dir", str(data)], env)
        if first.returncode != 0:
            sys.exit(f"the game did not start: {first.stdout[-2000:]}")
        save = json.loads((data / "info").read_text())
        save["guildIndex"] = GUIDE_FINISHED
        # The guide's first step gives its 50 coins; the player here starts past the guide, with them.
        save["currentMoney"] = str(int(save.get("currentMoney", "0")) + GUIDE_GIFT)
        (data / "info").write_text(json.dumps(save) + "\n")
        (data / "info.bak").unlink(missing_ok=True)
        snaps = work / "snaps"
        snaps.mkdir()
        seconds = int(hours * 3600)
        (work / "play.txt").write_text(script(policy, seconds, sample, snaps))
        played = run(binary, ["--headless", "--seed", str(seed), "--now", "2026-01-10T10:00:00", "--data-dir",
                              str(data), "--script", str(work / "play.txt")], env)
        if played.returncode != 0:
            sys.exit(f"the run failed ({played.returncode}): {played.stdout[-2000:]}")
        rows = []
        for f in sorted(snaps.iterdir()):
            d = json.loads(f.read_text())
            g = d["game"]
            built = [m["index"] for m in d["machines"]
                     if m["FixingLevel"] or m["PaintingLevel"] or m["AddingLevel"]]
            busy = {i: any(c["line"] == i and c["state"] in STAGES for c in d["cars"]) for i in built}
            rows.append({"t": d["time"], "levels": level_sum(g), "money": int(g["currentMoney"]),
                         "busy": busy, "game": {k: g.get(k) for k in LEVELS}})
        return report(rows, level_sum(save), policy, seed, sample, out)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(rows, start_levels, policy, seed, sample, out):
    buys = []  # (time, count) for every sample with purchases
    last = start_levels
    for r in rows:
        if r["levels"] > last:
            buys.append((r["t"], r["levels"] - last))
        last = r["levels"]
    times = [t for t, n in buys for _ in range(n)]
    first_minute = sum(n for t, n in buys if t <= 60)
    early = [t for t in times if t <= 900]
    gaps = [b - a for a, b in zip([0.0] + early, early)]
    waits = [b - a for a, b in zip([0.0] + [t for t, _ in buys], [t for t, _ in buys])]
    after = [r for r in rows if r["t"] > 3600] or rows
    lines = sorted({i for r in after for i in r["busy"]})
    share = {i: sum(1 for r in after if r["busy"].get(i)) / max(1, sum(1 for r in after if i in r["busy"]))
             for i in lines}
    print(f"{policy} seed {seed}: {len(rows)} samples every {sample} s, {rows[-1]['t'] / 60:.0f} min played")
    print(f"  purchases: {sum(n for _, n in buys)} (levels {start_levels} -> {last}); first minute "
          f"{first_minute}; first at {times[0] if times else float('nan'):.0f} s")
    print(f"  median gap in the first 15 min: {statistics.median(gaps) if gaps else float('nan'):.0f} s "
          f"(sample resolution {sample} s); longest wait for a purchase: {max(waits) if waits else 0:.0f} s")
    print("  busy share by built line: " + ", ".join(f"{i}: {share[i]:.0%}" for i in lines))
    print("  levels at the end: " + ", ".join(f"{k} {v}" for k, v in rows[-1]["game"].items()))
    plot(rows, buys, policy, seed, out)
    return share


def plot(rows, buys, policy, seed, out):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("  (no matplotlib: no plot; run with /usr/bin/python3 after apt-get install python3-matplotlib)")
        return
    t = [r["t"] / 60 for r in rows]
    fig, ax = plt.subplots(4, 1, figsize=(9, 11), sharex=True)
    for k in ("currenPriceLevel", "speedLevel", "equipLevel", "car_frequencyLevel", "queueUpLevel"):
        ax[0].plot(t, [r["game"][k] for r in rows], label=k)
    ax[0].set_ylabel("level")
    ax[0].legend(fontsize=7)
    minutes = int(t[-1]) + 1 if t else 1
    per_min = [0] * minutes
    for tt, n in buys:
        per_min[min(minutes - 1, int(tt // 60))] += n
    ax[1].bar(range(minutes), per_min, width=1.0)
    ax[1].set_ylabel("purchases / min")
    ax[2].plot(t, [sum(r["busy"].values()) for r in rows], label="lines with a car in a stage")
    ax[2].plot(t, [len(r["busy"]) for r in rows], label="built lines")
    ax[2].set_ylabel("lines")
    ax[2].legend(fontsize=7)
    ax[3].semilogy(t, [max(1, r["money"]) for r in rows])
    ax[3].set_ylabel("money")
    ax[3].set_xlabel("game minutes")
    fig.suptitle(f"{policy} player, seed {seed}")
    path = pathlib.Path(out) / f"pacing_{policy}_seed{seed}.png"
    fig.savefig(path, dpi=80)
    plt.close(fig)
    print(f"  plot: {path}")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--policy", choices=("bar", "full"), default="bar")
    p.add_argument("--hours", type=float, default=1.0)
    p.add_argument("--seeds", default="1", help="comma-separated seeds")
    p.add_argument("--sample", type=int, default=10, help="seconds between snapshots")
    p.add_argument("--out", default=".")
    p.add_argument("--binary", default=str(ROOT / "build" / "wrenchworks"))
    a = p.parse_args()
    if not (0 < a.hours <= 72) or not (1 <= a.sample <= 600):
        sys.exit("hours must be in (0, 72] and sample in [1, 600]")
    pathlib.Path(a.out).mkdir(parents=True, exist_ok=True)
    for seed in (int(s) for s in a.seeds.split(",")):
        play(pathlib.Path(a.binary), a.policy, a.hours, seed, a.sample, a.out)


if __name__ == "__main__":
    main()
