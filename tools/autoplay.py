#!/usr/bin/env python3
"""Plays the real game headless, as a player would, and reports the pacing of the balance tables.

    python3 tools/autoplay.py --hours 24 --seeds 1 2 3              # both players, three seeds
    python3 tools/autoplay.py --hours 2 --policies full --plots out  # one player, with PNG plots
    python3 tools/autoplay.py --casual --seeds 1 2 3                 # a casual first day: the manager's worth

Two players drive the game through an automation script (the real pointer path, `tap?` taps only what is
on screen, so a disabled button does not click):
  * bar-only: once a second closes whatever window is open (Escape, as its close button), then taps the
    three cards of the upgrade bar and the level button;
  * full: the same, and every 10 s, when the Upgrades button wears its badge, opens the facility panel and
    taps every facility row, the manager and every car cell, then closes it.
The game state is read from snapshots (every second for the first 15 minutes, then every 30 s), which this
tool reads and deletes as the game writes them. A new game is started past the first-run guide (the guide
would hold the player's taps), with the guide's gift of 50 coins; its free equipment level is not given.

Figures (per run, then the median over seeds): first purchase, purchases in the first minute, median wait
between purchases in the first 15 minutes, the longest wait before equipment 60, when equipment 60 and 72
came, and from the first hour on how often each built line had a car in a stage. `--casual` plays a first
day of three 30-minute sessions with the manager covering the breaks and compares what the manager brought
with what its diamonds would have brought as the first map's two car kinds.

Needs a built game (build-rel/wrenchworks by default); matplotlib (Debian: python3-matplotlib) for --plots.
"""

import argparse
import datetime
import json
import math
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
FRAME_RATE = 60
FAST_FORWARD = 0  # --fast-forward N: N fixed steps of 0.02 s a frame (0: the frame-exact game)
EARLY_SECONDS = 15 * 60  # snapshots every second this long, then every LATE_SAMPLE seconds
LATE_SAMPLE = 30
PANEL_EVERY = 10  # the full player looks at the facility panel this often (seconds)
START = datetime.datetime(2027, 1, 4, 8, 0, 0)
GUIDE_FINISHED = 8
GUIDE_GIFT = 50  # the coins the first-run guide gives a new player
STAGE_STATES = {"Fixing", "Painting", "AddingParts"}
LEVEL_KEYS = ["currenPriceLevel", "speedLevel", "equipLevel", "queueUpLevel", "car_frequencyLevel",
              "gifts_extra_priceLevel", "store_speed_extraLevel", "wc_speed_extraLevel", "managerLevel"]
FACILITY_BUTTONS = ["TeamButton", "FrequencyButton", "Mineralwater", "Toilet", "Store"]


# --- the script ------------------------------------------------------------------------------------------

def fps():
    """Frames a game second: 60, or 50 / N in fast-forward."""
    return FRAME_RATE if FAST_FORWARD == 0 else 50 // FAST_FORWARD


def frames_for(seconds):
    """Frames that last at least this long (a window's slide)."""
    return max(1, math.ceil(seconds * fps() - 1e-9))


def round_up(lines, used):
    """Waits out the rest of the whole seconds the frames so far began; returns those seconds."""
    seconds = max(1, math.ceil(used / fps()))
    rest = seconds * fps() - used
    if rest:
        lines.append(f"wait {rest}f")
    return seconds


def bar_second(lines, snap):
    """One second of the bar-only player (60 frames); in fast-forward, where a tap still takes two frames,
    the whole seconds its frames take. Returns the seconds."""
    lines.append("key escape")  # 1 frame: closes a level-up window or any other that opened
    slide = frames_for(0.5) - 1
    lines.append(f"wait {slide}f")  # the window slides out
    if snap:
        lines.append(f"snapshot {snap}")
    for target in ("priceButton", "customerSpeedButton", "numberOfGoodsButton", "levelBtn"):
        lines.append(f"tap? {target}")  # 2 frames each
    return round_up(lines, 1 + slide + 8)


def panel_visit(lines, snap):
    """The full player's look at the facility panel: 180 frames, nothing tapped unless the badge shows.
    Returns the seconds it takes (3, more in fast-forward)."""
    used = 0

    def wait(frames):
        nonlocal used
        lines.append(f"wait {frames}f")
        used += frames

    lines.append("key escape")
    wait(frames_for(0.5) - 1)
    if snap:
        lines.append(f"snapshot {snap}")
    lines.append("tap? manButton/Badge")  # opens the panel only while it has something affordable
    wait(frames_for(0.6))  # slides in
    lines.append("tap? OilBtn")
    lines.append("wait 2f")
    for b in FACILITY_BUTTONS:
        lines.append(f"tap? {b}")
    lines.append("tap? ManagerBtn")
    lines.append("wait 2f")
    lines.append("tap? managerAlertView/updateButton")
    lines.append("tap? CarsBtn")
    lines.append("wait 2f")
    for i in range(8):
        lines.append(f"tap? cellButton{i}")
    lines.append("key escape")
    wait(frames_for(40 / 60))  # slides out
    # 1+29+2+36+2+2+10+2+2+2+2+2+16+1+40 = 149 frames frame-exact; round the visit up to three seconds
    # escape, badge, oil, wait, five facilities, manager, wait, upgrade, cars, wait, eight cells, escape
    return round_up(lines, used + 1 + 2 + 2 + 2 + 10 + 2 + 2 + 2 + 2 + 2 + 16 + 1)


def make_script(path, seconds, policy, snap_dir):
    lines = []
    t = 0
    n = 0

    def snap_name():
        nonlocal n
        n += 1
        return str(snap_dir / f"s{n:07d}.json")

    next_late, next_panel = EARLY_SECONDS, 0
    while t < seconds:
        wants = t < EARLY_SECONDS or t >= next_late
        if t >= next_late:
            next_late = (t // LATE_SAMPLE + 1) * LATE_SAMPLE
        if policy == "full" and t >= next_panel:
            next_panel = (t // PANEL_EVERY + 1) * PANEL_EVERY
            # the visit lasts three seconds; its purchases show in the next snapshot
            t += panel_visit(lines, snap_name() if wants else None)
            continue
        t += bar_second(lines, snap_name() if wants else None)
    lines.append("snapshot " + snap_name())
    lines.append("quit")
    path.write_text("\n".join(lines) + "\n")


# --- reading the snapshots -------------------------------------------------------------------------------

def digest(snap):
    g = snap.get("game", {})
    cars = snap.get("cars", [])
    machines = snap.get("machines", [])
    built = [any(m.get(k, 0) > 0 for k in ("FixingLevel", "PaintingLevel", "AddingLevel")) for m in machines]
    busy = [False] * len(machines)
    for c in cars:
        line = c.get("line", -1)
        if c.get("state") in STAGE_STATES and 0 <= line < len(busy):
            busy[line] = True
    kinds = g.get("CarLevelInfo", {})
    return {
        "t": snap.get("time", 0.0),
        "levels": {k: g.get(k, 0) for k in LEVEL_KEYS},
        "cars": sum(int(v) for v in kinds.values()),
        "player": g.get("currentLevel", 1),
        "money": int(g.get("currentMoney", "0")),
        "diamonds": g.get("currentDiamond", 0),
        "offline": int(g.get("OriOfflineCoins", "0")),
        "built": built,
        "busy": busy,
        "onFloor": len(cars),
    }


class Collector(threading.Thread):
    """Reads the snapshots as the game writes them, keeps a digest of each and deletes the file."""

    def __init__(self, folder, proc):
        super().__init__(daemon=True)
        self.folder, self.proc, self.samples = folder, proc, []

    def take(self, path):
        try:
            snap = json.loads(path.read_text())
        except (OSError, ValueError):
            return False
        self.samples.append(digest(snap))
        path.unlink(missing_ok=True)
        return True

    def run(self):
        while True:
            done = self.proc.poll() is not None
            files = sorted(self.folder.glob("s*.json"))
            # A file is complete once the next one exists (or the game has ended).
            ready = files if done else files[:-1]
            for f in ready:
                self.take(f)
            if done:
                return
            if not ready:
                time.sleep(0.05)


def new_game(binary, data_dir, seed):
    """A new game's save, past the first-run guide."""
    subprocess.run([str(binary), "--headless", "--frames", "10", "--seed", str(seed), "--data-dir",
                    str(data_dir), "--now", START.isoformat(), "--assets", str(ROOT / "assets")], check=True,
                   capture_output=True)
    info = data_dir / "info"
    save = json.loads(info.read_text())
    save["guildIndex"] = GUIDE_FINISHED
    save["currentMoney"] = str(int(save.get("currentMoney", "0")) + GUIDE_GIFT)
    info.write_text(json.dumps(save))
    (data_dir / "info.bak").unlink(missing_ok=True)


def play(binary, data_dir, seed, seconds, policy, now, work):
    snap_dir = pathlib.Path(tempfile.mkdtemp(prefix="snaps_", dir=work))
    script = work / f"script_{policy}_{seed}.txt"
    make_script(script, seconds, policy, snap_dir)
    fast = ["--fast-forward", str(FAST_FORWARD)] if FAST_FORWARD else []
    proc = subprocess.Popen([str(binary), "--headless", "--seed", str(seed), "--data-dir", str(data_dir),
                             "--now", now.isoformat(), "--ads", "never", "--script", str(script),
                             "--assets", str(ROOT / "assets")] + fast,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    col = Collector(snap_dir, proc)
    col.start()
    _, err = proc.communicate()
    col.join()
    shutil.rmtree(snap_dir, ignore_errors=True)
    if proc.returncode != 0:
        sys.exit(f"the game stopped with code {proc.returncode}:\n{err[-2000:]}")
    return col.samples


# --- figures ---------------------------------------------------------------------------------------------

def purchases(samples):
    """(time, count) of every sample that shows new levels or car kinds."""
    out = []
    for a, b in zip(samples, samples[1:]):
        n = sum(max(0, b["levels"][k] - a["levels"][k]) for k in LEVEL_KEYS) + max(0, b["cars"] - a["cars"])
        if n:
            out.append((b["t"], n))
    return out


def figures(samples):
    buys = purchases(samples)
    times = [t for t, n in buys for _ in range(n)]
    early = [t for t in times if t <= EARLY_SECONDS]
    gaps = [b - a for a, b in zip([0.0] + early, early)]
    eq = [(s["t"], s["levels"]["equipLevel"]) for s in samples]
    eq60 = next((t for t, e in eq if e >= 60), None)
    eq72 = next((t for t, e in eq if e >= 72), None)
    before60 = [t for t in times if eq60 is None or t <= eq60]
    long_gaps = [b - a for a, b in zip([0.0] + before60, before60)]
    longest = max(long_gaps) if long_gaps else None
    longest_at = before60[long_gaps.index(longest)] if long_gaps else None
    # busy lines from the first hour on, for each line from the sample in which it is built
    per_line = {}
    for s in samples:
        if s["t"] < 3600:
            continue
        for i, (b, busy) in enumerate(zip(s["built"], s["busy"])):
            if b:
                per_line.setdefault(i, []).append(busy)
    busy = {i: sum(v) / len(v) for i, v in per_line.items()}
    last = samples[-1]
    return {
        "first": times[0] if times else None,
        "first_minute": sum(1 for t in times if t <= 60),
        "median_gap_15": statistics.median(gaps) if gaps else None,
        "longest_before_60": longest,
        "longest_at": longest_at,
        "eq60_h": eq60 / 3600 if eq60 else None,
        "eq72_h": eq72 / 3600 if eq72 else None,
        "busy": busy,
        "busy_min": min(busy.values()) if busy else None,
        "end": last,
    }


def fmt(v, unit="", digits=0):
    return "-" if v is None else f"{v:.{digits}f}{unit}"


def report(policy, seed, f):
    end = f["end"]
    lv = end["levels"]
    busy = " ".join(f"{int(100 * f['busy'][i])}" for i in sorted(f["busy"])) or "-"
    print(f"  {policy:8} seed {seed}: first purchase {fmt(f['first'], ' s')}, {f['first_minute']} in the first "
          f"minute, median wait (15 min) {fmt(f['median_gap_15'], ' s', 1)}, longest wait before equipment 60 "
          f"{fmt(f['longest_before_60'] and f['longest_before_60'] / 60, ' min', 1)} "
          f"(at {fmt(f['longest_at'] and f['longest_at'] / 3600, ' h', 1)}), equipment 60 at "
          f"{fmt(f['eq60_h'], ' h', 1)}, 72 at {fmt(f['eq72_h'], ' h', 1)}")
    print(f"  {'':8}         busy % per built line after 1 h: {busy}; at {end['t'] / 3600:.1f} h: price "
          f"{lv['currenPriceLevel']}, speed {lv['speedLevel']}, equipment {lv['equipLevel']}, frequency "
          f"{lv['car_frequencyLevel']}, queue {lv['queueUpLevel']}, drinks {lv['gifts_extra_priceLevel']}, wc "
          f"{lv['wc_speed_extraLevel']}, shop {lv['store_speed_extraLevel']}, manager {lv['managerLevel']}, "
          f"player {end['player']}")


def plot(runs, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    out.mkdir(parents=True, exist_ok=True)
    colours = {"bar": "tab:orange", "full": "tab:blue"}
    styles = ["-", "--", ":", "-."]

    def each(draw, title, ylabel, name, log=False):
        fig, ax = plt.subplots(figsize=(9, 5))
        for k, ((policy, seed), samples) in enumerate(sorted(runs.items())):
            draw(ax, samples, colours.get(policy, "k"), styles[k % len(styles)], f"{policy} seed {seed}")
        ax.set_title(title)
        ax.set_xlabel("hours of play")
        ax.set_ylabel(ylabel)
        if log:
            ax.set_yscale("log")
        ax.grid(alpha=0.3)
        ax.legend(fontsize=8)
        fig.tight_layout()
        fig.savefig(out / name, dpi=90)
        plt.close(fig)

    def levels(ax, s, c, ls, label):
        h = [x["t"] / 3600 for x in s]
        ax.plot(h, [x["levels"]["equipLevel"] for x in s], color=c, ls=ls, label=label + " equipment")
        ax.plot(h, [x["levels"]["currenPriceLevel"] for x in s], color=c, ls=ls, alpha=0.5, lw=0.8)
        ax.plot(h, [x["levels"]["car_frequencyLevel"] for x in s], color=c, ls=ls, alpha=0.8, lw=2.5)

    def per_minute(ax, s, c, ls, label):
        buys = purchases(s)
        end = s[-1]["t"]
        width = 60 if end <= 2 * 3600 else 600  # per minute, averaged over ten when the run is long
        bins = [0] * (int(end // width) + 1)
        for t, n in buys:
            bins[int(t // width)] += n
        ax.plot([(i + 0.5) * width / 3600 for i in range(len(bins))], [b * 60 / width for b in bins], color=c,
                ls=ls, label=label)

    def busy(ax, s, c, ls, label):
        h, frac = [], []
        window = []
        for x in s:
            built = sum(x["built"])
            window.append(sum(b and y for b, y in zip(x["built"], x["busy"])) / max(1, built))
            window = window[-20:]
            h.append(x["t"] / 3600)
            frac.append(sum(window) / len(window))
        ax.plot(h, frac, color=c, ls=ls, label=label)

    def money(ax, s, c, ls, label):
        ax.plot([x["t"] / 3600 for x in s], [max(1, x["money"]) for x in s], color=c, ls=ls, label=label)

    each(levels, "levels: equipment (thin: price, thick: car frequency)", "level", "levels.png")
    each(per_minute, "purchases a minute", "purchases / minute", "purchases.png")
    each(busy, "share of built lines with a car in a stage (moving mean of 20 samples)", "busy share",
         "busy_lines.png")
    each(money, "coins in hand", "coins", "money.png", log=True)


# --- the casual day --------------------------------------------------------------------------------------

SESSIONS = [(30 * 60, 4 * 3600), (30 * 60, 6 * 3600), (30 * 60, 24 * 3600 - 90 * 60 - 10 * 3600)]
# Car kinds 4 and 5 (20 + 30 diamonds): kind 5 earns 20 % more a stage, kind 4 nothing more; the kind is drawn
# among the unlocked ones, so with them the mean bonus goes from 10/4 to 30/6 percent.
CAR_KIND_GAIN = (100 + 30 / 6) / (100 + 10 / 4) - 1


def casual(binary, seed, work):
    data = work / f"casual_{seed}"
    data.mkdir()
    new_game(binary, data, seed)
    now = START
    offline, active = [], []
    for play_s, away in SESSIONS + [(60, 0)]:
        samples = play(binary, data, seed, play_s, "full", now, work)
        first = samples[0]
        offline.append(first["offline"] if now != START else 0)
        active.append(earned(samples))
        now += datetime.timedelta(seconds=int(samples[-1]["t"]) + away)
    day_active = sum(active[:3])
    day_offline = sum(offline[1:])
    per_minute = day_active / (90 * 60) * 60
    print(f"  seed {seed}: active coins earned {day_active}, manager's coins on the three returns "
          f"{offline[1:]} = {day_offline} ({day_offline / max(1, per_minute):.0f} minutes of active play); the "
          f"same 50 diamonds as two car kinds: {CAR_KIND_GAIN * day_active:.0f} coins")
    return day_offline, CAR_KIND_GAIN * day_active


def earned(samples):
    """Coins the floor paid during a session: money gained plus what the purchases cost."""
    main = json.loads((ROOT / "assets/Json/main_table.json").read_text())
    sec = json.loads((ROOT / "assets/Json/Secondary_table.json").read_text())
    main_cost = {"currenPriceLevel": "update_per_price", "speedLevel": "time_update_price",
                 "equipLevel": "dev_update_price"}
    sec_cost = {"queueUpLevel": "queue_update", "car_frequencyLevel": "car_freq_update",
                "gifts_extra_priceLevel": "floating_gifts_update", "store_speed_extraLevel": "store_price",
                "wc_speed_extraLevel": "wc_price"}
    spent = 0
    a, b = samples[0]["levels"], samples[-1]["levels"]
    for k, col in main_cost.items():
        spent += sum(int(main[lv - 1][col]) for lv in range(a[k], b[k]))
    for k, col in sec_cost.items():
        spent += sum(int(sec[lv - 1][col] or 0) for lv in range(a[k], b[k]))
    return samples[-1]["money"] - samples[0]["money"] + spent


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", type=pathlib.Path, default=ROOT / "build-rel" / "wrenchworks")
    parser.add_argument("--hours", type=float, default=2.0)
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--policies", nargs="+", default=["bar", "full"], choices=["bar", "full"])
    parser.add_argument("--plots", type=pathlib.Path, help="folder for the PNG plots")
    parser.add_argument("--casual", action="store_true", help="play a casual first day instead")
    parser.add_argument("--jobs", type=int, default=3, help="games played at once")
    parser.add_argument("--fast-forward", type=int, default=0, choices=[0, 1, 2, 5, 10],
                        help="play N fixed steps a frame (the game's --fast-forward; README says how its "
                             "results differ); the players act on whole seconds of game time")
    args = parser.parse_args()
    global FAST_FORWARD
    FAST_FORWARD = args.fast_forward
    if not args.binary.exists():
        sys.exit(f"no game at {args.binary}: build it first")
    work = pathlib.Path(tempfile.mkdtemp(prefix="autoplay_", dir="/dev/shm" if os.path.isdir("/dev/shm") else None))
    try:
        if args.casual:
            print("casual first day (3 sessions of 30 min, the manager covering the breaks):")
            results = [casual(args.binary, s, work) for s in args.seeds]
            ok = all(m >= c for m, c in results)
            print(f"  the manager {'pays' if ok else 'does not pay'} back its diamonds within the first day on "
                  "every seed")
            return 0
        runs = {}
        jobs = [(p, s) for p in args.policies for s in args.seeds]

        failures = []

        def one(policy, seed):
            try:
                data = work / f"{policy}_{seed}"
                data.mkdir()
                new_game(args.binary, data, seed)
                runs[(policy, seed)] = play(args.binary, data, seed, int(args.hours * 3600), policy, START, work)
            except (subprocess.CalledProcessError, SystemExit) as e:
                failures.append(f"{policy} seed {seed}: {e}")

        pending = list(jobs)
        threads = []
        while pending or threads:
            threads = [t for t in threads if t.is_alive()]
            while pending and len(threads) < args.jobs:
                t = threading.Thread(target=one, args=pending.pop(0))
                t.start()
                threads.append(t)
            time.sleep(0.2)
        if failures:
            sys.exit("\n".join(failures))
        print(f"real game, {args.hours:g} h of play:")
        summary = {}
        for policy, seed in jobs:
            f = figures(runs[(policy, seed)])
            summary[(policy, seed)] = f
            report(policy, seed, f)
        for policy in args.policies:
            fs = [summary[(policy, s)] for s in args.seeds]

            def med(key):
                vals = [f[key] for f in fs if f[key] is not None]
                return statistics.median(vals) if vals else None
            print(f"  {policy:8} median: first purchase {fmt(med('first'), ' s')}, first minute "
                  f"{fmt(med('first_minute'))}, median wait {fmt(med('median_gap_15'), ' s', 1)}, longest wait "
                  f"before equipment 60 {fmt(med('longest_before_60') and med('longest_before_60') / 60, ' min', 1)}"
                  f", equipment 60 at {fmt(med('eq60_h'), ' h', 1)}, 72 at {fmt(med('eq72_h'), ' h', 1)}, "
                  f"least busy line {fmt(med('busy_min') and 100 * med('busy_min'), ' %')}")
        if args.plots:
            plot(runs, args.plots)
            print(f"plots in {args.plots}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
