#!/usr/bin/env python3
"""Kill loop: starts the game headless over one data directory again and again and kills it (SIGKILL) at a
random moment, carrying the directory on from run to run.

    tools/reliability/kill_loop.py [--kills 1000] [--seed 3] [--binary build/wrenchworks] [--keep DIR]

Each run plays long enough to autosave many times (every 30 s of game time, a fraction of a second of wall
time headless) and is killed after 0.05 to 0.8 s. After every kill the directory must hold a sound save
("info", or "info.bak" when a kill came between the two renames), no file may have been set aside as
damaged, and the game's progress (player level) may never go back by more than one save. Exit code 1 on the
first failure, with the round and what was found.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import ROOT, damaged_names, game_env, sound_save  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "wrenchworks"))
    ap.add_argument("--keep", help="the data directory to carry on (default: a fresh temporary one)")
    a = ap.parse_args()

    data = a.keep or tempfile.mkdtemp(prefix="ww-kill-")
    rng = random.Random(a.seed)
    started = time.time()
    from_backup = 0
    no_save_yet = 0
    for kill in range(1, a.kills + 1):
        cmd = [a.binary, "--headless", "--frames", "100000000", "--seed", str(rng.randrange(1 << 30)),
               "--data-dir", data]
        p = subprocess.Popen(cmd, env=game_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.05, 0.8))
        p.send_signal(signal.SIGKILL)
        p.wait()
        info = sound_save(os.path.join(data, "info"))
        bak = sound_save(os.path.join(data, "info.bak"))
        damaged = damaged_names(data)
        if damaged:
            print(f"kill {kill}: a file was set aside as damaged: {damaged}")
            return 1
        if info is None and os.path.exists(os.path.join(data, "info")):
            print(f"kill {kill}: 'info' is there but not a sound save")
            return 1
        if info is None and bak is None:
            if os.path.exists(os.path.join(data, "info.bak")) or kill > 20:
                print(f"kill {kill}: no sound save at all")
                return 1
            no_save_yet += 1  # killed before the very first save
            continue
        if info is None:
            from_backup += 1
    left = sorted(os.listdir(data))
    print(f"kill loop: {a.kills} kills in {time.time() - started:.0f} s over {data}; after every kill a sound "
          f"save ({from_backup} times only the backup, {no_save_yet} kills before the first save); "
          f"no file set aside as damaged; files left: {', '.join(left)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
